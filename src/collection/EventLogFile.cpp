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
                if (cut < content.size() && !m_unsynced.contains(name))
                    m_unsynced.insert(name, {cut, {}, false});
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
        m_folderUnsynced = m_folderUnsynced || created;
        m_lastFile = name;
        m_lastEnd = m_ops.size(path);
        const auto it = m_unsynced.find(name);
        if (it == m_unsynced.end())
            m_unsynced.insert(name, {m_lastEnd - record.size(), record, false});
        else
            it->bytes += record;
    } else {
        // Looked at again before the next append: the cut may have failed.
        m_aligned.remove(name);
        reportWriteError(name);
    }
    return written;
}

bool EventLogFile::syncFile(const QString &name, Unsynced &file)
{
    const QString path = folder() + name;
    if (!file.rewrite && m_ops.syncFile(path))
        return true;
    // Linux may take the pages a failed sync could not write as clean: they
    // read back until the machine restarts, and no later sync writes them.
    // Cut off and written anew, they are new pages that the next sync must
    // write or report.
    file.rewrite = true;
    if (!m_ops.truncate(path, file.durableEnd) ||
        (!file.bytes.isEmpty() && !m_ops.append(path, file.bytes)) || !m_ops.syncFile(path))
        return false;
    file.rewrite = false;
    return true;
}

bool EventLogFile::syncAppended()
{
    bool synced = true;
    for (auto it = m_unsynced.begin(); it != m_unsynced.end();) {
        if (syncFile(it.key(), it.value())) {
            it = m_unsynced.erase(it);
            continue;
        }
        reportWriteError(it.key());
        synced = false;
        ++it;
    }
    if (m_folderUnsynced) {
        if (m_ops.syncFolder(folder())) {
            m_folderUnsynced = false;
        } else {
            reportWriteError(folder());
            synced = false;
        }
    }
    return synced;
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
