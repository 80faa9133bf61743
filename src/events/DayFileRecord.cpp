/*
 * Turns events into the byte records of a log file and back. encode() writes a record; parse() and
 * read() both measure one through recordLength() before its fields are used, and toEvent() copies
 * the raw views into an event that owns its texts. completeLength() and tornTailStart() walk a
 * whole file's content with the same measure, so reader and repair agree on where a record ends.
 */
#include "events/DayFileRecord.h"

#include "common/Cp1252.h"

#include <QIODevice>

namespace kvr {

namespace {

// The most that the single length byte in front of a text can state.
constexpr qsizetype MaxTextBytes = 255;

void appendText(QByteArray &record, const QString &text)
{
    // Cut before the length is taken, so the length byte matches the bytes that follow.
    // Windows-1252 has one byte per character, so the cut splits none.
    const QByteArray bytes = cp1252::encode(text).left(MaxTextBytes);
    record.append(char(bytes.size()));
    record.append(bytes);
}

// The length of the record at data[0..size), 0 when it is not whole there.
qsizetype recordLength(const char *data, qsizetype size)
{
    // Three empty texts give the shortest record: 7 + 1 + 1 + 1 = 10 bytes.
    qsizetype end = DayFileRecord::HeadSize;
    for (int text = 0; text < 3; ++text) {
        if (end >= size)
            return 0; // the record stops before this text's length
        end += 1 + static_cast<unsigned char>(data[end]);
    }
    // The loop checks only that each length byte is there; the last text can still run past the
    // end.
    return end > size ? 0 : end;
}

// How many leading bytes of `data` are whole records.
qint64 wholeRecords(const char *data, qint64 size)
{
    qint64 at = 0;
    // Stops at the first incomplete record, and also at the exact end, where no bytes are left to
    // measure.
    while (const qsizetype length = recordLength(data + at, size - at))
        at += length;
    return at;
}

} // namespace

QByteArray DayFileRecord::encode(const EventStruct &event)
{
    QByteArray record;
    record.reserve(10 + event.EventText.size() + event.ActionText.size() + event.DoorText.size());
    for (int shift = 0; shift < 32; shift += 8)
        record.append(char((event.Time >> shift) & 0xFF));
    record.append(char(event.Controller));
    record.append(char(event.Door));
    record.append(char(event.Kind));
    appendText(record, event.EventText);
    appendText(record, event.ActionText);
    appendText(record, event.DoorText);
    return record;
}

qsizetype DayFileRecord::parse(const char *data, qsizetype size, RawEventRecord &record)
{
    // Measured first, so the reads below stay inside `data`; on 0 `record` is left untouched.
    const qsizetype length = recordLength(data, size);
    if (length == 0)
        return 0;
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    record.Time = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    record.Controller = p[4];
    record.Door = p[5];
    record.Kind = p[6];
    const char *text = data + HeadSize;
    for (std::string_view *into : {&record.EventText, &record.ActionText, &record.DoorText}) {
        const size_t textLength = static_cast<unsigned char>(*text);
        *into = std::string_view(text + 1, textLength);
        text += 1 + textLength;
    }
    return length;
}

EventStruct DayFileRecord::toEvent(const RawEventRecord &raw)
{
    EventStruct event;
    event.Time = raw.Time;
    event.Controller = raw.Controller;
    event.Door = raw.Door;
    event.Kind = raw.Kind;
    event.EventText = cp1252::decode(raw.EventText.data(), qsizetype(raw.EventText.size()));
    event.ActionText = cp1252::decode(raw.ActionText.data(), qsizetype(raw.ActionText.size()));
    event.DoorText = cp1252::decode(raw.DoorText.data(), qsizetype(raw.DoorText.size()));
    return event;
}

bool DayFileRecord::read(QIODevice &file, EventStruct &event)
{
    // Head and three lengths are read as they come, so a short file never
    // costs more than what it holds.
    char buffer[MaxSize];
    qsizetype have = 0;
    // Appends to `buffer`. It cannot overflow: 7 + 3 * (1 + 255) is MaxSize.
    auto take = [&](qsizetype count) {
        if (count == 0)
            return true;
        if (file.read(buffer + have, count) != count)
            return false;
        have += count;
        return true;
    };
    bool complete = take(HeadSize);
    for (int text = 0; complete && text < 3; ++text)
        complete = take(1) && take(static_cast<unsigned char>(buffer[have - 1]));
    RawEventRecord raw;
    if (!complete || parse(buffer, have, raw) != have) {
        event = EventStruct{};
        return false;
    }
    event = toEvent(raw);
    return true;
}

qint64 DayFileRecord::completeLength(const QByteArray &content)
{
    return wholeRecords(content.constData(), content.size());
}

qint64 DayFileRecord::tornTailStart(const QByteArray &content)
{
    const qint64 size = content.size();
    const qint64 whole = completeLength(content);
    if (whole == size || size - whole >= MaxSize)
        return size;
    // Records ending the file that start inside the rest: the reading went
    // astray further up (damage in the middle), and what follows is whole.
    for (qint64 from = whole + 1; from + 10 <= size; ++from) {
        // Bytes up to the end must divide exactly into records. With 10 whole bytes of 30, starts
        // 11 to 20 are tried.
        if (wholeRecords(content.constData() + from, size - from) == size - from)
            return size;
    }
    // A 20-byte record followed by 5 stray bytes gives 20.
    return whole;
}

} // namespace kvr
