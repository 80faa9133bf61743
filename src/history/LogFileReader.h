#pragma once
#include "events/DayFileRecord.h"

#include <QByteArray>

#include <cstdint>

class QIODevice;

namespace kvr {

// Reads the records of one log file front to back in large blocks, without
// turning texts into strings: the search looks at millions of records and
// keeps few of them. The layout is DayFileRecord's; reading ends at the
// end of the file, at a record cut short, or at a read error.
class LogFileReader {
public:
    static constexpr qint64 BlockSize = 256 * 1024;

    explicit LogFileReader(QIODevice &file);
    // Reads through `buffer`, whose memory is kept from file to file (a
    // search reads thousands of files on each thread).
    LogFileReader(QIODevice &file, QByteArray &buffer);

    // The next complete record, or false when there is none.
    [[nodiscard]] bool next(RawEventRecord &record);

    // True when the last next() stopped at a record cut short or at a read
    // error rather than at a clean end.
    bool damaged() const { return m_damaged; }

private:
    bool fill(qsizetype need);

    QIODevice &m_file;
    QByteArray m_ownBuffer;
    QByteArray &m_buffer;
    qsizetype m_pos = 0;
    bool m_eof = false;
    bool m_damaged = false;
};

} // namespace kvr
