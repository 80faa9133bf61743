/*
 * Keeps events in a deque, oldest first, with a read position as an index into it and the size of
 * the block handed out last. nextBlock() only copies, so asking again without acknowledge() starts
 * at the same event; acknowledge() moves the position and forgets the block, so a second call
 * moves nothing.
 */
#include "EventBuffer.h"

#include <QtEndian>

namespace kvr::sim {

EventBuffer::EventBuffer(int capacity) : m_capacity(qMax(1, capacity))
{
}

void EventBuffer::append(QByteArrayView record)
{
    Record r{};
    std::copy_n(record.data(), qMin<qsizetype>(record.size(), RecordSize), r.begin());
    m_events.push_back(r);
    trim();
}

void EventBuffer::setCapacity(int capacity)
{
    m_capacity = qMax(1, capacity);
    trim();
}

void EventBuffer::trim()
{
    while (int(m_events.size()) > m_capacity) {
        m_events.pop_front();
        // Indexes shift down by one when the front goes. With position 5 the same event is now at
        // 4; at position 0 a block of 3 shrinks to 2, so acknowledge() does not skip an unsent
        // event.
        if (m_readPos > 0)
            --m_readPos;
        else if (m_blockRecords > 0) // the oldest of the block in flight went; it was sent already
            --m_blockRecords;
    }
}

void EventBuffer::clear()
{
    m_events.clear();
    m_readPos = 0;
    m_blockRecords = 0;
}

QByteArray EventBuffer::nextBlock()
{
    m_blockRecords = qMin(waiting(), MaxBlockRecords);
    QByteArray data;
    data.reserve(m_blockRecords * RecordSize);
    for (int i = 0; i < m_blockRecords; ++i)
        data.append(m_events[size_t(m_readPos + i)].data(), RecordSize);
    return data;
}

QByteArray EventBuffer::acknowledge()
{
    QByteArray records;
    for (int i = m_readPos; i < qMin(m_readPos + m_blockRecords, size()); ++i)
        records.append(m_events[size_t(i)].data(), RecordSize);
    m_readPos = qMin(m_readPos + m_blockRecords, size());
    m_blockRecords = 0;
    return records;
}

void EventBuffer::rewindTo(quint32 stamp)
{
    const quint32 from = stamp & 0x7FFFFFFFu;
    int i = 0;
    while (i < size() && (stampOf(record(i)) & 0x7FFFFFFFu) < from)
        ++i;
    // If no stamp is late enough, this is the end and nothing is waiting.
    m_readPos = i;
    m_blockRecords = 0;
}

QByteArray EventBuffer::record(int i) const
{
    return QByteArray(m_events[size_t(i)].data(), RecordSize);
}

quint32 EventBuffer::stampOf(QByteArrayView record)
{
    return qFromLittleEndian<quint32>(record.data() + 6);
}

} // namespace kvr::sim
