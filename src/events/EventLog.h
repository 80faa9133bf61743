#pragma once
#include "events/EventStruct.h"

namespace kvr {

struct AppState;
class Clock;
class EventListModel;
class EventLogFile;

// The one way in for every event the program accepts: it is shown in the
// live list and appended to its day's file, always both.
class EventLog {
public:
    EventLog(AppState &state, const Clock &clock, EventListModel &liveList, EventLogFile &file);

    void LogEvent(const EventStruct &event);
    // The program's own events (kind 201): stamped with the present time.
    void LogSoftwareEvent(EventStruct event);
    // A row for the event in `list`, or in the live list (newest 200) when
    // none is given. False when the event's time is no calendar date.
    bool AddEventToList(const EventStruct &event, EventListModel *list = nullptr);

    // A software event of kind 201 with an empty door text.
    static EventStruct softwareEvent(const QString &eventText, const QString &actionText);

private:
    AppState &m_state;
    const Clock &m_clock;
    EventListModel &m_liveList;
    EventLogFile &m_file;
};

} // namespace kvr
