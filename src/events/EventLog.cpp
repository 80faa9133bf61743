/*
 * Passes each logged event to the live list and then to the log file. LogSoftwareEvent() stamps
 * the time first and goes the same way, while AddEventToList() alone adds a row and writes
 * nothing.
 */
#include "events/EventLog.h"

#include "app/AppState.h"
#include "app/Clock.h"
#include "app/LoggerTime.h"
#include "events/EventListModel.h"
#include "events/EventLogFile.h"

namespace kvr {

EventLog::EventLog(AppState &state, const Clock &clock, EventListModel &liveList, EventLogFile &file)
    : m_state(state), m_clock(clock), m_liveList(liveList), m_file(file)
{
}

bool EventLog::AddEventToList(const EventStruct &event, EventListModel *list)
{
    const QDateTime moment = LoggerTime::toDateTime(event.Time, m_clock.zone(), m_state.LoggerDstOffset);
    return (list ? *list : m_liveList).append(event, moment);
}

void EventLog::LogEvent(const EventStruct &event)
{
    // The result is not looked at: an event whose time gives no valid date gets no row but still
    // goes to the file.
    AddEventToList(event);
    m_file.AppendEventToFile(event);
}

void EventLog::LogSoftwareEvent(EventStruct event)
{
    // Stamps the by-value copy; softwareEvent() sets no time.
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

} // namespace kvr
