#include "events/EventLog.h"

#include "app/AppState.h"
#include "app/Clock.h"
#include "app/LoggerTime.h"
#include "events/EventListModel.h"
#include "events/EventLogFile.h"

namespace kvr {

EventLog::EventLog(AppState &state, const Clock &clock, EventListModel &liveList, EventLogFile &file)
    : state_(state), clock_(clock), liveList_(liveList), file_(file)
{
}

bool EventLog::AddEventToList(const EventStruct &event, EventListModel *list)
{
    const QDateTime moment = LoggerTime::toDateTime(event.Time, clock_.zone(), state_.LoggerDstOffset);
    return (list ? *list : liveList_).append(event, moment);
}

void EventLog::LogEvent(const EventStruct &event)
{
    AddEventToList(event);
    file_.AppendEventToFile(event);
}

void EventLog::LogSoftwareEvent(EventStruct event)
{
    event.Time = CurrentLoggerTime(clock_);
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
