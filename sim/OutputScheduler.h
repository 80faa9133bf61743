#pragma once
#include "OutputChunk.h"

#include <QByteArray>

#include <deque>

namespace kvr::sim {

// Lets the logger's answers out at line speed. A pseudo-terminal takes any
// amount at once, so the pace of a real 115200 baud 8N1 line (10 bits a
// byte, about 86.8 us) is kept here, together with the pauses the logger
// makes between the parts of an answer. Times are microseconds of any
// monotonic clock.
class OutputScheduler {
public:
    static constexpr double LineByteUs = 1e6 / 11520.0; // 115200 baud, 10 bits a byte

    explicit OutputScheduler(double byteUs = LineByteUs) : m_byteUs(byteUs) {}

    void enqueue(const OutputChunk &chunk, qint64 nowUs);
    // The bytes that may go on the line by now (those of the current chunk only).
    QByteArray due(qint64 nowUs);
    // Report how many of them were written.
    void consumed(qsizetype n, qint64 nowUs);
    // When the next byte may go (-1: nothing queued). May lie in the past.
    qint64 nextDueUs() const;
    bool isEmpty() const { return m_queue.empty(); }
    qsizetype queuedBytes() const;
    void clear();

private:
    struct Item {
        OutputChunk chunk;
        qint64 queuedUs;
    };
    void startHead();
    qint64 byteStart(qsizetype k) const { return m_headStart + qint64(double(k) * m_byteUs); }

    double m_byteUs;
    std::deque<Item> m_queue;
    qint64 m_lineFreeUs = 0; // end of the last byte sent
    qint64 m_headStart = -1; // when byte 0 of the head chunk may start (-1: head not started)
    qsizetype m_headSent = 0;
};

} // namespace kvr::sim
