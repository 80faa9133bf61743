#include "collection/EventLogFile.h"

#include "common/AppState.h"
#include "common/Clock.h"
#include "common/LoggerTime.h"
#include "common/MessageService.h"
#include "events/DayFileRecord.h"
#include "events/LogFileSelection.h"

#include <QIODevice>

using namespace Qt::StringLiterals;

namespace kvr {

EventLogFile::EventLogFile(const AppState &state, MessageService &messages, const Clock &clock, FileOps &ops)
    : m_state(state), m_messages(messages), m_clock(clock), m_ops(ops)
{
}

QString EventLogFile::folder() const
{
    return m_state.AppDir + u"logs/"_s;
}

QString EventLogFile::fileNameFor(const EventStruct &event) const
{
    return LogFileSelection::fileNameOf(event.Time, event.Kind, m_clock.zone(), m_state.LoggerDstOffset);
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
            const qint64 cut = DayFileRecord::tornTailStart(content);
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
    const QByteArray record = DayFileRecord::encode(event);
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

void EventLogFile::reportKeptAside(const QString &name)
{
    m_messages.notice(
        {u"Error"_s,
         u"The pending events file could not be read whole. What could not be read is kept in "_s + name,
         MsgIcon::Warning, MsgOk, MsgOk});
}

void EventLogFile::reportWriteError(const QString &name)
{
    // Told without waiting: the event is kept and filed once the file can
    // be written again, and collecting must go on meanwhile.
    m_messages.notice(
        {u"Error"_s, u"Error writing event to file\r\r"_s + name, MsgIcon::Error, MsgOk, MsgOk});
}

} // namespace kvr
