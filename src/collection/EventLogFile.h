#pragma once
#include "common/FileOps.h"
#include "events/DayFileRecord.h"
#include "events/EventStruct.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTimeZone>

class QIODevice;

namespace kvr {

struct AppState;
class Clock;
class MessageService;

// The daily event log files: AppDir + "logs/" + "ELyymmdd.KVR", one per day of
// the event's local date, and "ELyymm00.KVR" for the month's software events.
// A file is a plain run of records (DayFileRecord).
// Files are only ever appended to; a handle is held for one append only.
class EventLogFile {
public:
    // AppDir and LoggerDstOffset are read from `state` at every append, the
    // zone from `clock`; the files are written through `ops`.
    EventLogFile(const AppState &state, MessageService &messages, const Clock &clock,
                 FileOps &ops = FileOps::system());

    // Appends the event to its file, creating the folder and the file when
    // needed. A failure brings up the notice "Error writing event to file"
    // with the file's name and returns false; the caller keeps the event. A
    // failed append leaves the file as it was, and the first append of a run
    // to a file cuts a torn tail off its end (see DayFileRecord::tornTailStart), so a new
    // record never lands behind half of an old one.
    bool AppendEventToFile(const EventStruct &event);
    // Pushes the files appended to since the last call to the disk itself,
    // with the folder's entries of new files; every file is tried. A file
    // whose sync fails is written again from its last good sync on and
    // synced once more (the failed sync may have dropped what it could not
    // write while it still reads back); what still fails brings up the
    // append's notice and is tried again at the next call. True when
    // everything is on the disk.
    [[nodiscard]] bool syncAppended();
    // The notice of a failed append, for a file of the logs folder.
    void reportWriteError(const QString &name);
    // The notice of a pending-records file that could not be read whole.
    void reportKeptAside(const QString &name);
    FileOps &fileOps() const { return m_ops; }
    // The file of the last successful append and its size after it.
    QString lastFile() const { return m_lastFile; }
    qint64 lastEnd() const { return m_lastEnd; }

    // "logs/" under the program's folder, with a trailing separator.
    QString folder() const;
    // The file of an event, without folder.
    QString fileNameFor(const EventStruct &event) const;

private:
    const AppState &m_state;
    MessageService &m_messages;
    const Clock &m_clock;
    FileOps &m_ops;
    // Files whose end was found on a record boundary in this run.
    QSet<QString> m_aligned;
    // A file appended to (or cut) since its last good sync: its size then,
    // and the bytes appended since, to write them again after a failed sync.
    struct Unsynced {
        qint64 durableEnd = 0;
        QByteArray bytes;
        bool rewrite = false; // a sync failed: write the bytes again first
    };
    [[nodiscard]] bool syncFile(const QString &name, Unsynced &file);
    QHash<QString, Unsynced> m_unsynced;
    bool m_folderUnsynced = false;
    QString m_lastFile;
    qint64 m_lastEnd = -1;
};

} // namespace kvr
