#pragma once
// The tick's view of the connection, forwarded to a real LoggerConnection:
// what the main window's event handlers give the tick, for tests and the
// soak that run the tick without the window.
#include "collection/EventsTimerTick.h"
#include "link/LoggerConnection.h"

namespace kvr::test {

class ConnectionTick : public TickConnection {
public:
    explicit ConnectionTick(LoggerConnection &c) : m_c(c) {}
    bool refreshPortList() override { return m_c.refreshPortList(); }
    bool isOnline() const override { return m_c.isOnline(); }
    bool isPortOpen() const override { return m_c.isPortOpen(); }
    void checkForKVR1() override { m_c.checkForKVR1(); }
    bool pingLogger() override { return m_c.pingLogger(); }
    void setLoggerOnline(bool online) override { m_c.setLoggerOnline(online); }

private:
    LoggerConnection &m_c;
};

} // namespace kvr::test
