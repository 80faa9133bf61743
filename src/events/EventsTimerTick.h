#pragma once

namespace kvr {

class EventRetriever;
class LoggerChannel;
class MainShell;
struct AppState;

// What the once-a-second tick needs from the serial link and the
// connection state; the main window adapts the link to it.
class LoggerConnection {
public:
    virtual ~LoggerConnection() = default;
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
    EventsTimerTick(AppState &state, MainShell &shell, LoggerConnection &connection, LoggerChannel &channel,
                    EventRetriever &retriever);

    // One tick; autoCheck is the "Automatically Check for New Events" mark.
    void onTick(bool autoCheck);

    // 'E': the number of events waiting in the logger, -1 when the
    // transaction failed.
    int QueryEventCount();

private:
    void pingAndApply();

    AppState &state_;
    MainShell &shell_;
    LoggerConnection &connection_;
    LoggerChannel &channel_;
    EventRetriever &retriever_;
};

} // namespace kvr
