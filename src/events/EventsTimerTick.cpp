/*
 * Each tick refreshes the port list first, and the outcome picks one action: look for the logger,
 * mark it offline, check for events or ping. AppState carries what must last between ticks:
 * AutoCheckCount, and CameOnline, which the first fetch uses as its quiet flag and which is then
 * cleared.
 */
#include "events/EventsTimerTick.h"

#include "app/AppState.h"
#include "app/MainShell.h"
#include "events/EventRetriever.h"
#include "link/LoggerChannel.h"

namespace kvr {

EventsTimerTick::EventsTimerTick(AppState &state, MainShell &shell, TickConnection &connection,
                                 LoggerChannel &channel, EventRetriever &retriever)
    : state_(state), shell_(shell), connection_(connection), channel_(channel), retriever_(retriever)
{
}

int EventsTimerTick::QueryEventCount()
{
    QByteArray command(1, '\x01');
    command.append('E');
    QByteArray reply;
    if (!channel_.sendLoggerCommand(command, reply, 2, 200, false) || reply.size() < 2)
        return -1;
    // High byte first: 0x01 0x2C gives 300.
    return uint8_t(reply[0]) << 8 | uint8_t(reply[1]);
}

void EventsTimerTick::eventCheck()
{
    // A failed count query (-1) only skips this check.
    if (QueryEventCount() > 0) {
        retriever_.GetNewEvents(state_.CameOnline);
        state_.CameOnline = false;
    }
}

void EventsTimerTick::pingAndApply()
{
    connection_.setLoggerOnline(connection_.pingLogger());
}

void EventsTimerTick::onTick(bool autoCheck)
{
    // GetNewEvents puts back the timer state it finds, which is off here, so the timer stays off
    // until the tick ends.
    shell_.setEventsTimerEnabled(false);

    const bool portsChanged = connection_.refreshPortList();
    if (!connection_.isOnline() && portsChanged) {
        // An adapter came or went while we had no logger: look for it.
        connection_.checkForKVR1();
    } else if (!connection_.isPortOpen()) {
        connection_.setLoggerOnline(false);
    } else if (autoCheck) {
        ++state_.AutoCheckCount;
        // With an AutoCheckTime of 5, four ticks ping and the fifth checks. Offline the count
        // keeps growing, so the check is due as soon as the logger is back.
        if (state_.AutoCheckCount >= state_.AutoCheckTime && connection_.isOnline()) {
            eventCheck();
            state_.AutoCheckCount = 0;
        } else {
            pingAndApply();
        }
    } else {
        pingAndApply();
    }

    shell_.setEventsTimerEnabled(true);
}

} // namespace kvr
