#pragma once

namespace kvr {

class EventRetriever;
class LoggerChannel;
class MainShell;
struct AppState;

// What the once-a-second tick needs from the serial link and the
// connection state; the main window adapts the link to it.
class TickConnection {
public:
    virtual ~TickConnection() = default;
    // True when the set of serial ports changed since the last call (the
    // port menus were rebuilt).
    virtual bool refreshPortList() = 0;
    virtual bool isOnline() const = 0;
    virtual bool isPortOpen() const = 0;
    virtual void checkForKVR1() = 0;
    virtual bool pingLogger() = 0;
    virtual void setLoggerOnline(bool online) = 0;
};

// The GetEventsTimer tick: notices adapters plugged in or pulled out, keeps
// the connection state fresh with a presence check, and every AutoCheckTime
// seconds asks the logger for its event count and fetches what waits.
class EventsTimerTick {
public:
    EventsTimerTick(AppState &state, MainShell &shell, TickConnection &connection, LoggerChannel &channel,
                    EventRetriever &retriever);

    // One tick; autoCheck is the "Automatically Check for New Events" mark.
    void onTick(bool autoCheck);

    // The automatic check proper, for a tick that is due and online: 'E',
    // then a fetch when events wait (a single quiet block right after coming
    // online). Does not touch AutoCheckCount.
    void eventCheck();

    // 'E': the number of events waiting in the logger, -1 when the
    // transaction failed.
    int QueryEventCount();

private:
    void pingAndApply();

    AppState &m_state;
    MainShell &m_shell;
    TickConnection &m_connection;
    LoggerChannel &m_channel;
    EventRetriever &m_retriever;
};

} // namespace kvr
