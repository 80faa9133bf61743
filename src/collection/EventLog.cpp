#include "collection/EventLog.h"

#include "collection/EventLogFile.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "common/LoggerTime.h"
#include "events/EventListModel.h"

using namespace Qt::StringLiterals;

namespace kvr {

EventLog::EventLog(AppState &state, const Clock &clock, EventListModel &liveList, EventLogFile &file)
    : m_state(state), m_clock(clock), m_liveList(liveList), m_file(file),
      m_pending([&file] { return file.folder(); },
                [&file](const QString &name) { file.reportWriteError(name); }, file.fileOps())
{
    m_pending.setKeptAside([&file](const QString &name) { file.reportKeptAside(name); });
    m_pending.setSyncFiled([&file] { return file.syncAppended(); });
}

bool EventLog::AddEventToList(const EventStruct &event, EventListModel *list)
{
    const QDateTime moment = LoggerTime::toDateTime(event.Time, m_clock.zone(), m_state.LoggerDstOffset);
    return (list ? *list : m_liveList).append(event, moment);
}

bool EventLog::LogEvent(const EventStruct &event)
{
    AddEventToList(event);
    // Behind an event that waits for its file, every later one waits too:
    // a day file gets its records in the order they came.
    if (!m_pending.hasHeldEvents() && m_file.AppendEventToFile(event)) {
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
    while (m_pending.hasHeldEvents()) {
        const PendingRecords::Held held = m_pending.firstHeldEvent();
        if (!m_file.AppendEventToFile(held.event))
            return false;
        if (!held.shown) // left by an earlier run
            AddEventToList(held.event);
        m_pending.heldEventFiled();
        if (m_filed)
            m_filed(held.event);
    }
    return true;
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
