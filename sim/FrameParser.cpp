#include "FrameParser.h"

namespace kvr::sim {

namespace {

constexpr char Sync = 0x40;
constexpr qsizetype MaxBuffered = 1024;

bool syncAt(const QByteArray &b, qsizetype i)
{
    return i + 2 < b.size() && b[i] == Sync && b[i + 1] == Sync && b[i + 2] == Sync;
}

} // namespace

QByteArray FrameParser::build(quint8 code, QByteArrayView payload)
{
    QByteArray f;
    f.append(3, Sync);
    f.append(char(payload.size() + 1));
    f.append(char(code));
    f.append(payload.data(), payload.size());
    quint8 sum = 0;
    for (char c : std::as_const(f))
        sum = quint8(sum + quint8(c));
    f.append(char(quint8(-sum)));
    return f;
}

QList<Frame> FrameParser::push(QByteArrayView bytes, qint64 nowMs)
{
    if (!m_buffer.isEmpty() && nowMs - m_lastByteMs > StaleAfterMs) {
        ++m_rejected;
        m_buffer.clear();
    }
    if (!bytes.isEmpty())
        m_lastByteMs = nowMs;
    m_buffer.append(bytes.data(), bytes.size());

    QList<Frame> frames;
    for (;;) {
        // The first complete frame with a good checksum wins. An earlier start
        // that is still incomplete is a broken frame (or noise) when a good one
        // has already arrived behind it.
        qsizetype found = -1, length = 0, firstIncomplete = -1;
        for (qsizetype i = 0; i + 3 < m_buffer.size(); ++i) {
            if (!syncAt(m_buffer, i))
                continue;
            const int n = quint8(m_buffer[i + 3]);
            if (n == 0)
                continue;
            if (i + n + 5 > m_buffer.size()) {
                if (firstIncomplete < 0)
                    firstIncomplete = i;
                continue;
            }
            quint8 sum = 0;
            for (qsizetype k = i; k < i + n + 5; ++k)
                sum = quint8(sum + quint8(m_buffer[k]));
            if (sum == 0) {
                found = i;
                length = n + 5;
                break;
            }
        }
        if (found < 0) {
            // Keep only what could still become a frame: the first unfinished
            // one, or a run of sync bytes at the very end.
            qsizetype keep = firstIncomplete;
            if (keep < 0) {
                keep = m_buffer.size();
                while (keep > 0 && m_buffer.size() - keep < 3 && m_buffer[keep - 1] == Sync)
                    --keep;
            }
            if (keep > 0) {
                ++m_rejected;
                m_buffer.remove(0, keep);
            }
            if (m_buffer.size() > MaxBuffered)
                m_buffer.remove(0, m_buffer.size() - MaxBuffered);
            return frames;
        }
        if (found > 0)
            ++m_rejected;
        Frame f;
        f.code = quint8(m_buffer[found + 4]);
        f.payload = m_buffer.mid(found + 5, length - 6);
        frames.append(f);
        m_buffer.remove(0, found + length);
    }
}

} // namespace kvr::sim
