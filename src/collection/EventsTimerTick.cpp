#include "collection/EventsTimerTick.h"

#include "collection/EventRetriever.h"
#include "common/AppState.h"
#include "common/MainShell.h"
#include "link/LoggerChannel.h"
#include "link/LoggerCommands.h"

namespace kvr {

EventsTimerTick::EventsTimerTick(AppState &state, MainShell &shell, TickConnection &connection,
                                 LoggerChannel &channel, EventRetriever &retriever)
    : m_state(state), m_shell(shell), m_connection(connection), m_channel(channel), m_retriever(retriever)
{
}

int EventsTimerTick::QueryEventCount()
{
    return LoggerCommands::queryEventCount(m_channel);
}

void EventsTimerTick::eventCheck()
{
    // A failed count query (-1) only skips this check.
    if (QueryEventCount() > 0) {
        m_retriever.GetNewEvents(m_state.CameOnline);
        m_state.CameOnline = false;
    }
}

void EventsTimerTick::pingAndApply()
{
    m_connection.setLoggerOnline(m_connection.pingLogger());
}

void EventsTimerTick::onTick(bool autoCheck)
{
    // A tick pumped while another exchange waits on the line (a ping after a
    // log-in, an operator's command) skips its turn: its own commands would
    // be refused, and a refusal is no news of the logger.
    if (m_channel.lineBusy())
        return;
    m_shell.setEventsTimerEnabled(false);

    const bool portsChanged = m_connection.refreshPortList();
    if (!m_connection.isOnline() && portsChanged) {
        // An adapter came or went while we had no logger: look for it.
        m_connection.checkForKVR1();
    } else if (!m_connection.isPortOpen()) {
        m_connection.setLoggerOnline(false);
    } else if (autoCheck) {
        ++m_state.AutoCheckCount;
        if (m_state.AutoCheckCount >= m_state.AutoCheckTime && m_connection.isOnline()) {
            eventCheck();
            m_state.AutoCheckCount = 0;
        } else {
            pingAndApply();
        }
    } else {
        pingAndApply();
    }

    m_shell.setEventsTimerEnabled(true);
}

} // namespace kvr
