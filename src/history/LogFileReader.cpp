/*
 * Hands out a file's records one by one: next() lets fill() top up the buffer when it runs low,
 * parses at m_pos and steps past the record, so a reader makes one forward pass.
 */
#include "history/LogFileReader.h"

#include <QIODevice>

namespace kvr {

LogFileReader::LogFileReader(QIODevice &file) : m_file(file), m_buffer(m_ownBuffer)
{
}

LogFileReader::LogFileReader(QIODevice &file, QByteArray &buffer) : m_file(file), m_buffer(buffer)
{
    m_buffer.resize(0); // the memory stays
}

bool LogFileReader::fill(qsizetype need)
{
    // Keep the unread tail, then read whole blocks behind it until `need`
    // bytes are there or the file ends.
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    while (m_buffer.size() < need && !m_eof) {
        const qsizetype have = m_buffer.size();
        m_buffer.resize(have + BlockSize);
        const qint64 got = m_file.read(m_buffer.data() + have, BlockSize);
        if (got <= 0) {
            m_eof = true;
            // A read error ends reading as the file's end does, but whole records already in the
            // buffer are still handed out.
            if (got < 0)
                m_damaged = true;
            m_buffer.resize(have);
        } else {
            m_buffer.resize(have + qsizetype(got));
        }
    }
    return m_buffer.size() >= need;
}

bool LogFileReader::next(RawEventRecord &record)
{
    qsizetype available = m_buffer.size() - m_pos;
    // Fewer than MaxSize bytes can still hold whole short records, so the file's tail is parsed
    // even when fill() returns false.
    if (available < DayFileRecord::MaxSize && !m_eof) {
        fill(DayFileRecord::MaxSize);
        available = m_buffer.size() - m_pos;
    }
    if (available == 0)
        return false;
    const qsizetype length = DayFileRecord::parse(m_buffer.constData() + m_pos, available, record);
    if (length == 0) {
        m_damaged = true;
        return false;
    }
    m_pos += length;
    return true;
}

} // namespace kvr
