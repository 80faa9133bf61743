#pragma once
#include <QByteArray>
#include <QString>

namespace kvr {

class EventLogFile;

// Records of a block that the decoder cannot place (no event they could
// stand for). The logger forgets them with their block's 'G' like any
// other, so their bytes are kept as they came, ten a record, appended to
// "UNPLACED.KVR" beside the day files and pushed to the disk before the
// block leaves the pending-records file. After a crash in the middle of a
// block a record may be kept there twice; nothing reads the file back.
class UnplacedRecords {
public:
    explicit UnplacedRecords(EventLogFile &file) : m_file(file) {}

    static QString fileName() { return QStringLiteral("UNPLACED.KVR"); }
    // False (and the write error told once per failure) when the bytes
    // could not be appended and pushed to the disk.
    [[nodiscard]] bool keep(const QByteArray &records);

private:
    EventLogFile &m_file;
};

} // namespace kvr
