/*
 * Reads event records one after another through a block buffer and hands out their texts as views
 * into it, not copies. next() has fill() top up the buffer whenever less than one longest record
 * is unread, so a record is parsed in one go. Running short while parsing therefore means that the
 * file has ended.
 */
#include "events/LogFileReader.h"

#include <QIODevice>

#include <cstring>

namespace kvr {

namespace {

// The longest record: the 7 fixed bytes and three texts of 255 bytes with
// their length bytes.
constexpr qsizetype MaxRecord = 7 + 3 * 256;

} // namespace

LogFileReader::LogFileReader(QIODevice &file) : m_file(file) {}

bool LogFileReader::fill(qsizetype need)
{
    // Keep the unread tail, then read whole blocks behind it until `need`
    // bytes are there or the file ends.
    if (m_pos > 0) {
        // This moves the unread bytes: text views from earlier records are no longer valid
        // afterwards.
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    while (m_buffer.size() < need && !m_eof) {
        const qsizetype have = m_buffer.size();
        m_buffer.resize(have + BlockSize);
        const qint64 got = m_file.read(m_buffer.data() + have, BlockSize);
        if (got <= 0) {
            m_eof = true;
            if (got < 0)
                m_damaged = true;
            // Give back the room added for the block, or its unread filler would be parsed as
            // records.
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
    if (available < MaxRecord && !m_eof) {
        fill(MaxRecord);
        available = m_buffer.size() - m_pos;
    }
    // Ending exactly between two records is the normal end, not damage.
    if (available == 0)
        return false;

    const auto *p = reinterpret_cast<const unsigned char *>(m_buffer.constData() + m_pos);
    const unsigned char *const end = p + available;
    const unsigned char *const start = p;
    if (end - p < 7) {
        m_damaged = true;
        return false;
    }
    record.Time = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    record.Controller = p[4];
    record.Door = p[5];
    record.Kind = p[6];
    p += 7;
    std::string_view *const texts[] = {&record.EventText, &record.ActionText, &record.DoorText};
    for (std::string_view *text : texts) {
        // The length byte must be there as well as its text: with 4 bytes left a length of 3 just
        // fits, a length of 4 does not.
        if (p >= end || end - p - 1 < *p) {
            m_damaged = true;
            return false;
        }
        const size_t length = *p++;
        *text = std::string_view(reinterpret_cast<const char *>(p), length);
        p += length;
    }
    // Moves on only after a whole record, so after a damaged one further calls stop at the same
    // place.
    m_pos += p - start;
    return true;
}

} // namespace kvr
