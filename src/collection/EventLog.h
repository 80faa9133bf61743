#pragma once
#include "collection/PendingRecords.h"
#include "events/EventStruct.h"

#include <functional>

namespace kvr {

struct AppState;
class Clock;
class EventListModel;
class EventLogFile;

// The one way in for every event the program accepts: it is shown in the
// live list and appended to its day's file, always both. An event whose
// append fails is not lost: it waits in the pending-records file, and the
// events after it wait behind it, until fileHeldEvents() gets them into
// their files in their order.
class EventLog {
public:
    EventLog(AppState &state, const Clock &clock, EventListModel &liveList, EventLogFile &file);

    // True when the event went to its file now; false when it waits.
    bool LogEvent(const EventStruct &event);
    // Appends the waiting events, oldest first, up to the first that still
    // fails. True when none is left waiting.
    bool fileHeldEvents();
    PendingRecords &pending() { return m_pending; }
    EventLogFile &file() { return m_file; }
    // Told of each event once it is in its day file (the alarms listen).
    void setFiledObserver(std::function<void(const EventStruct &)> observer)
    {
        m_filed = std::move(observer);
    }
    // The program's own events (kind 201): stamped with the present time.
    void LogSoftwareEvent(EventStruct event);
    // A row for the event in `list`, or in the live list (newest 200) when
    // none is given. False when the event's time is no calendar date.
    bool AddEventToList(const EventStruct &event, EventListModel *list = nullptr);

    // A software event of kind 201 with an empty door text.
    static EventStruct softwareEvent(const QString &eventText, const QString &actionText);
    // "KVR1 series <series>" Online, or "KVR1" Offline.
    static EventStruct connectionEvent(bool online, const QString &loggerSeries);

private:
    AppState &m_state;
    const Clock &m_clock;
    EventListModel &m_liveList;
    EventLogFile &m_file;
    PendingRecords m_pending;
    std::function<void(const EventStruct &)> m_filed;
};

} // namespace kvr
