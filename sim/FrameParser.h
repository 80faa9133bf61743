#pragma once
#include <QByteArray>
#include <QList>

namespace kvr::sim {

// One request frame as the logger receives it: 40 40 40, N, code, N-1
// payload bytes, checksum (all N+5 bytes sum to 0 mod 256).
struct Frame {
    quint8 code = 0;
    QByteArray payload;
};

// Cuts request frames out of the received byte stream. Bytes that do not
// form a valid frame are dropped without an answer; a frame left half-sent
// is forgotten after a quiet spell so it cannot swallow the next one.
class FrameParser {
public:
    static constexpr qint64 StaleAfterMs = 300;

    QList<Frame> push(QByteArrayView bytes, qint64 nowMs);
    void reset() { m_buffer.clear(); }
    qsizetype pending() const { return m_buffer.size(); }
    int rejected() const { return m_rejected; }

    static QByteArray build(quint8 code, QByteArrayView payload = {});

private:
    QByteArray m_buffer;
    qint64 m_lastByteMs = 0;
    int m_rejected = 0;
};

} // namespace kvr::sim
