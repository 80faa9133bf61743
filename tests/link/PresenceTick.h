#pragma once
#include "link/LoggerConnection.h"

namespace kvr::test {

// The link's share of the one-second tick with the automatic check off: the
// whole tick, with its event check, belongs to the events timer.
inline void presenceTick(LoggerConnection &connection)
{
    const bool changed = connection.refreshPortList();
    if (!connection.isOnline() && changed)
        connection.checkForKVR1();
    else if (!connection.isPortOpen())
        connection.setLoggerOnline(false);
    else
        connection.setLoggerOnline(connection.pingLogger());
}

} // namespace kvr::test
