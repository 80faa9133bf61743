#pragma once
#include <QByteArray>

#include <array>
#include <deque>

namespace kvr::sim {

// The logger's event memory. Events stay in it after delivery so that a
// rewind (command 23) can deliver them again; only the size limit or a clear
// (command 146) drops them. Delivery is a read position into that history:
// 'F' hands out a block from the position, 'G' moves the position past it.
class EventBuffer {
public:
    static constexpr int RecordSize = 10;
    static constexpr int MaxBlockRecords = 100;

    explicit EventBuffer(int capacity = 20000);

    void append(QByteArrayView record);
    void clear();
    // Events not yet delivered and acknowledged.
    int waiting() const { return int(m_events.size()) - m_readPos; }
    // The next block's data (up to 100 records); remembered until 'G'.
    QByteArray nextBlock();
    // 'G': drop the block handed out last from the waiting events; returns
    // its records.
    QByteArray acknowledge();
    // A restart forgets which block was handed out: a 'G' after it moves nothing.
    void forgetBlock() { m_blockRecords = 0; }
    // Deliver again from the first stored event stamped at or after stamp
    // (bit 31 of both ignored).
    void rewindTo(quint32 stamp);

    int size() const { return int(m_events.size()); }
    int capacity() const { return m_capacity; }
    void setCapacity(int capacity);
    int readPosition() const { return m_readPos; }
    QByteArray record(int i) const;
    static quint32 stampOf(QByteArrayView record);

private:
    void trim();

    using Record = std::array<char, RecordSize>;
    std::deque<Record> m_events;
    int m_capacity;
    int m_readPos = 0;
    int m_blockRecords = 0; // records handed out by the last 'F', awaiting 'G'
};

} // namespace kvr::sim
