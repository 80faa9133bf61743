#include "collection/EventLog.h"

#include "collection/EventLogFile.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "common/LoggerTime.h"
#include "events/EventListModel.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace kvr {

EventLog::EventLog(AppState &state, const Clock &clock, EventListModel &liveList, EventLogFile &file)
    : m_state(state), m_clock(clock), m_liveList(liveList), m_file(file),
      m_pending([&file] { return file.folder(); },
                [&file](const QString &name) { file.reportWriteError(name); }, file.fileOps())
{
    m_pending.setKeptAside([&file](const QString &name) { file.reportKeptAside(name); });
    m_pending.setSyncFiled([&file] { return file.syncAppended(); });
    m_pending.setFileOf([&file](const EventStruct &e) { return file.fileNameFor(e); });
}

bool EventLog::AddEventToList(const EventStruct &event, EventListModel *list)
{
    const QDateTime moment = LoggerTime::toDateTime(event.Time, m_clock.zone(), m_state.LoggerDstOffset);
    return (list ? *list : m_liveList).append(event, moment);
}

bool EventLog::LogEvent(const EventStruct &event)
{
    AddEventToList(event);
    // Behind an event that waits for its file, every later one of that file
    // waits too: a day file gets its records in the order they came. Other
    // day files go on.
    const bool waits = m_pending.hasHeldEvents() && m_pending.holdsFor(m_file.fileNameFor(event));
    if (!waits && m_file.AppendEventToFile(event)) {
        m_pending.noteFiled(m_file.lastFile(), m_file.lastEnd());
        if (m_filed)
            m_filed(event);
        return true;
    }
    m_pending.noteFiled({}, -1);
    m_pending.holdEvent(event, true);
    return false;
}

bool EventLog::fileHeldEvents()
{
    // Records a power cut took from a day file go back first: a held event
    // filed before them could take their place there and hide their loss
    // from a start after a second cut.
    if (m_pending.refilePending())
        return false;
    // Oldest first; a day file that still fails keeps its later events
    // waiting, the others are filed.
    QSet<QString> failing;
    for (int i = 0; i < m_pending.heldCount();) {
        const PendingRecords::Held held = m_pending.heldEvent(i);
        // Appended before, its file's sync failed: only the sync is tried.
        if (failing.contains(held.file) || (!held.appended && !m_file.AppendEventToFile(held.event))) {
            failing.insert(held.file);
            ++i;
            continue;
        }
        if (!held.shown) // left by an earlier run
            AddEventToList(held.event);
        if (!m_pending.heldEventFiled(i))
            return false; // the disk does not keep what is written: wait
        if (m_filed)
            m_filed(held.event);
    }
    return !m_pending.hasHeldEvents();
}

void EventLog::LogSoftwareEvent(EventStruct event)
{
    event.Time = CurrentLoggerTime(m_clock);
    LogEvent(event);
}

EventStruct EventLog::softwareEvent(const QString &eventText, const QString &actionText)
{
    EventStruct e;
    e.Kind = SoftwareEventKind;
    e.EventText = eventText;
    e.ActionText = actionText;
    return e;
}

EventStruct EventLog::connectionEvent(bool online, const QString &loggerSeries)
{
    if (online)
        return softwareEvent(u"KVR1 series "_s + loggerSeries, u"Online"_s);
    return softwareEvent(u"KVR1"_s, u"Offline"_s);
}

} // namespace kvr
