#include "events/EventLogFile.h"

#include "common/AppState.h"
#include "common/Clock.h"
#include "common/Cp1252.h"
#include "common/LoggerTime.h"
#include "common/MessageService.h"
#include "events/LogFileSelection.h"

#include <QIODevice>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

constexpr qsizetype MaxTextBytes = 255;

void appendText(QByteArray &record, const QString &text)
{
    const QByteArray bytes = cp1252::encode(text).left(MaxTextBytes);
    record.append(char(bytes.size()));
    record.append(bytes);
}

// Reads exactly `size` bytes or reports that it could not.
bool readExactly(QIODevice &file, char *into, qint64 size)
{
    return size == 0 || file.read(into, size) == size;
}

bool readText(QIODevice &file, QString &text)
{
    unsigned char length = 0;
    if (!readExactly(file, reinterpret_cast<char *>(&length), 1))
        return false;
    char bytes[MaxTextBytes];
    if (!readExactly(file, bytes, length))
        return false;
    text = cp1252::decode(bytes, length);
    return true;
}

} // namespace

EventLogFile::EventLogFile(const AppState &state, MessageService &messages, const Clock &clock, FileOps &ops)
    : m_state(state), m_messages(messages), m_clock(clock), m_ops(ops)
{
}

QString EventLogFile::folder() const
{
    return m_state.AppDir + u"logs/"_s;
}

QString EventLogFile::fileName(uint32_t time, uint8_t kind, const QTimeZone &zone, int dstOffsetMinutes)
{
    const QDateTime moment = LoggerTime::toDateTime(time, zone, dstOffsetMinutes);
    QDate date = moment.date();
    if (!date.isValid()) {
        // Without a zone there is no normalised date; the stamp's own fields
        // still name a file, so the event is not lost.
        const LoggerTimeFields f = LoggerTime::decompose(time);
        date = QDate(f.Year, f.Month, 1).addDays(f.Day - 1);
    }
    return kind == SoftwareEventKind ? LogFileSelection::monthFileName(date) : LogFileSelection::dayFileName(date);
}

QString EventLogFile::fileNameFor(const EventStruct &event) const
{
    return fileName(event.Time, event.Kind, m_clock.zone(), m_state.LoggerDstOffset);
}

QByteArray EventLogFile::encodeRecord(const EventStruct &event)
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

bool EventLogFile::AppendEventToFile(const EventStruct &event)
{
    const QString name = fileNameFor(event);
    const QString dir = folder();
    const QString path = dir + name;

    // Windows opens the file unshared; Qt offers no share modes, so
    // elsewhere only the one running instance guards the append.
    if (!m_aligned.contains(name)) {
        // Once per file and run: the tail an interrupted write left would
        // shift every record appended after it.
        QByteArray content;
        if (m_ops.readAll(path, content)) {
            const qint64 cut = tornTailStart(content);
            if (cut == content.size() || m_ops.truncate(path, cut)) {
                m_aligned.insert(name);
                if (cut < content.size())
                    m_unsynced.insert(name);
            }
        } else if (!m_ops.exists(path)) {
            m_aligned.insert(name); // made new below
        }
    }
    // The record goes out in one write; one that does not get out whole (a
    // full disk) is cut off again, so the file ends on a record.
    const QByteArray record = encodeRecord(event);
    bool created = false;
    bool written = m_aligned.contains(name) && m_ops.append(path, record, &created);
    if (!written && m_aligned.contains(name) && !m_ops.exists(dir)) {
        // The folder is made on the first write (looked for only then: the
        // check costs more than the append itself).
        written = m_ops.makeFolder(dir) && m_ops.append(path, record, &created);
        if (written)
            (void)m_ops.syncFolder(m_state.AppDir); // the folder's own entry
    }
    if (written) {
        m_unsynced.insert(name);
        m_folderUnsynced = m_folderUnsynced || created;
        m_lastFile = name;
        m_lastEnd = m_ops.size(path);
    } else {
        // Looked at again before the next append: the cut may have failed.
        m_aligned.remove(name);
        reportWriteError(name);
    }
    return written;
}

bool EventLogFile::syncAppended()
{
    const QString dir = folder();
    for (auto it = m_unsynced.begin(); it != m_unsynced.end();) {
        if (!m_ops.syncFile(dir + *it)) {
            reportWriteError(*it);
            return false;
        }
        it = m_unsynced.erase(it);
    }
    if (m_folderUnsynced && !m_ops.syncFolder(dir)) {
        reportWriteError(dir);
        return false;
    }
    m_folderUnsynced = false;
    return true;
}

namespace {
// How many leading bytes of `data` are whole records.
qint64 wholeRecords(const char *data, qint64 size)
{
    qint64 at = 0;
    for (;;) {
        qint64 end = at + 7; // time, controller, door, kind
        for (int text = 0; text < 3; ++text) {
            if (end >= size)
                return at; // the record stops before this text's length
            end += 1 + static_cast<unsigned char>(data[end]);
        }
        if (end > size)
            return at;
        at = end;
    }
}
} // namespace

qint64 EventLogFile::completeLength(const QByteArray &content)
{
    return wholeRecords(content.constData(), content.size());
}

qint64 EventLogFile::tornTailStart(const QByteArray &content)
{
    const qint64 size = content.size();
    const qint64 whole = completeLength(content);
    if (whole == size || size - whole >= MaxRecordSize)
        return size;
    // Records ending the file that start inside the rest: the reading went
    // astray further up (damage in the middle), and what follows is whole.
    for (qint64 from = whole + 1; from + 10 <= size; ++from) {
        if (wholeRecords(content.constData() + from, size - from) == size - from)
            return size;
    }
    return whole;
}

void EventLogFile::reportKeptAside(const QString &name)
{
    m_messages.notice({u"Error"_s,
                       u"The pending events file could not be read whole. What could not be read is kept in "_s +
                           name,
                       MsgIcon::Warning, MsgOk, MsgOk});
}

void EventLogFile::reportWriteError(const QString &name)
{
    // Told without waiting: the event is kept and filed once the file can
    // be written again, and collecting must go on meanwhile.
    m_messages.notice({u"Error"_s, u"Error writing event to file\r\r"_s + name, MsgIcon::Error, MsgOk, MsgOk});
}

bool EventLogFile::ReadEventRecord(QIODevice &file, EventStruct &event)
{
    unsigned char head[7];
    const bool complete = readExactly(file, reinterpret_cast<char *>(head), sizeof head) &&
                          readText(file, event.EventText) && readText(file, event.ActionText) &&
                          readText(file, event.DoorText);
    if (!complete) {
        event = EventStruct{};
        return false;
    }
    event.Time =
        uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
    event.Controller = head[4];
    event.Door = head[5];
    event.Kind = head[6];
    return true;
}

} // namespace kvr
