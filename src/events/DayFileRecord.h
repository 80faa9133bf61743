#pragma once
#include "events/EventStruct.h"

#include <QByteArray>

#include <cstdint>
#include <string_view>

class QIODevice;

namespace kvr {

// One record as it lies in a log file: the texts are views of their
// Windows-1252 bytes in the caller's buffer.
struct RawEventRecord {
    uint32_t Time = 0;
    uint8_t Controller = 0;
    uint8_t Door = 0;
    uint8_t Kind = 0;
    std::string_view EventText;
    std::string_view ActionText;
    std::string_view DoorText;
};

// The one reader and writer of the log files' record, for the collecting
// side that appends records and the stored-events side that reads them.
// A record is laid out as:
//   Time (4 bytes, least significant first, bit 31 kept), Controller, Door,
//   Kind (1 byte each), then EventText, ActionText and DoorText, each as a
//   length byte followed by that many Windows-1252 bytes.
// A file is a plain run of such records.
class DayFileRecord {
public:
    // Time, controller, door and kind.
    static constexpr qsizetype HeadSize = 7;
    // The longest record: the head and three texts of 255 bytes.
    static constexpr qsizetype MaxSize = HeadSize + 3 * 256;

    // One record as it is stored. Texts longer than 255 bytes are cut there.
    static QByteArray encode(const EventStruct &event);

    // The record at the start of data[0..size): its length, or 0 when the
    // bytes end before the record does. `record`'s texts point into `data`.
    static qsizetype parse(const char *data, qsizetype size, RawEventRecord &record);
    static EventStruct toEvent(const RawEventRecord &raw);

    // Fills `event` with the next record of `file`. Returns true when a
    // complete record was read; false at the end of the file, at a truncated
    // record or a read error, and `event` is then all zero and empty.
    [[nodiscard]] static bool read(QIODevice &file, EventStruct &event);

    // How many leading bytes of a file's content are whole records.
    static qint64 completeLength(const QByteArray &content);
    // Where a file's torn tail starts: the bytes after its last whole
    // record that one interrupted write (a power cut, a full disk) can have
    // left, shorter than a record and with no record ending the file in
    // them. content.size() when there is none: a file whose records stop
    // being readable further up is damaged there, and that stays.
    static qint64 tornTailStart(const QByteArray &content);
};

} // namespace kvr
