#include "OutputScheduler.h"

#include <cmath>

namespace kvr::sim {

namespace {
// How far a late writer may catch up at once. A USB serial adapter hands
// bytes over in packets every few milliseconds (16 at most), so a burst of
// this much line time is what a real program sees anyway.
constexpr qint64 CatchUpUs = 16000;
} // namespace

void OutputScheduler::enqueue(const OutputChunk &chunk, qint64 nowUs)
{
    m_queue.push_back(Item{chunk, nowUs});
    if (m_queue.size() == 1)
        startHead();
}

void OutputScheduler::startHead()
{
    m_headSent = 0;
    m_headStart = -1;
    if (m_queue.empty())
        return;
    const Item &head = m_queue.front();
    m_headStart = qMax(head.queuedUs, m_lineFreeUs) + head.chunk.gapMs * 1000;
}

QByteArray OutputScheduler::due(qint64 nowUs)
{
    // Chunks that carry only a pause are done once the pause is over.
    while (!m_queue.empty() && m_queue.front().chunk.bytes.isEmpty() && nowUs >= m_headStart) {
        m_lineFreeUs = m_headStart;
        m_queue.pop_front();
        startHead();
    }
    if (m_queue.empty() || nowUs < m_headStart)
        return {};
    // A writer that fell behind (a busy host) goes on at line speed from
    // shortly before now instead of sending the backlog in one burst.
    if (m_byteUs > 0 && nowUs - byteStart(m_headSent) > CatchUpUs)
        m_headStart += nowUs - byteStart(m_headSent) - CatchUpUs;
    const QByteArray &bytes = m_queue.front().chunk.bytes;
    qsizetype upTo = bytes.size();
    if (m_byteUs > 0)
        upTo = qMin<qsizetype>(upTo, qsizetype(std::floor(double(nowUs - m_headStart) / m_byteUs)) + 1);
    if (upTo <= m_headSent)
        return {};
    return bytes.mid(m_headSent, upTo - m_headSent);
}

void OutputScheduler::consumed(qsizetype n, qint64 nowUs)
{
    if (m_queue.empty() || n <= 0)
        return;
    m_headSent += n;
    if (m_headSent >= m_queue.front().chunk.bytes.size()) {
        m_lineFreeUs = qMax(byteStart(m_headSent - 1) + qint64(m_byteUs), m_byteUs > 0 ? 0 : nowUs);
        m_queue.pop_front();
        startHead();
    }
}

qint64 OutputScheduler::nextDueUs() const
{
    if (m_queue.empty())
        return -1;
    return byteStart(m_headSent);
}

qsizetype OutputScheduler::queuedBytes() const
{
    qsizetype n = -m_headSent;
    for (const Item &i : m_queue)
        n += i.chunk.bytes.size();
    return qMax<qsizetype>(0, n);
}

void OutputScheduler::clear()
{
    m_queue.clear();
    m_headStart = -1;
    m_headSent = 0;
}

} // namespace kvr::sim
