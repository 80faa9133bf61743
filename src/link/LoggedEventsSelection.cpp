/*
 * Lets the operator edit the event flags, then hands the result to the state, the logger and the
 * settings writer in that order. The state must come first, because sendMask builds its mask from
 * there and not from the dialog's flags.
 */
#include "link/LoggedEventsSelection.h"

#include "common/AppState.h"
#include "common/MainShell.h"
#include "common/MessageService.h"
#include "link/LoggerChannel.h"

using namespace Qt::StringLiterals;

namespace kvr {

LoggedEventsSelection::LoggedEventsSelection(AppState &state, LoggerChannel &channel, MainShell &shell,
                                             MessageService &messages)
    : m_state(state), m_channel(channel), m_shell(shell), m_messages(messages)
{
}

bool LoggedEventsSelection::sendMask(bool showBusy)
{
    QByteArray reply;
    return m_channel.sendLoggerCommand(LoggedEventMask::command(LoggedEventMask::fromState(m_state)), reply, 0,
                                      0, showBusy);
}

bool LoggedEventsSelection::loggedEventsMenuItemClick(const Chooser &choose,
                                                      const std::function<void()> &writeSettings)
{
    // A local copy, so boxes changed before a cancel never reach the state.
    LoggedEventMask::Flags flags = LoggedEventMask::flags(m_state);
    if (!choose(flags))
        return false;
    LoggedEventMask::setFlags(m_state, flags);

    if (m_state.Online) {
        m_shell.setStatusText(u"Setting Logged Events"_s);
        // A failure leaves the connection state alone; the choice stays made
        // and goes out again with "Send to KVR1".
        if (!sendMask(false))
            m_messages.error(u"Error"_s, u"Error changing settings on Calvex Event Logger."_s);
        // Reached after a failed send too, so the status text does not linger.
        m_shell.restoreHintText();
    }
    // An empty function is skipped, and the result is still true.
    if (writeSettings)
        writeSettings();
    return true;
}

} // namespace kvr
