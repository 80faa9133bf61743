#include "link/LoggedEventsSelection.h"

#include "app/AppState.h"
#include "app/MainShell.h"
#include "app/MessageService.h"
#include "link/LoggerChannel.h"

using namespace Qt::StringLiterals;

namespace kvr {

LoggedEventsSelection::LoggedEventsSelection(AppState &state, LoggerChannel &channel, MainShell &shell,
                                             MessageService &messages)
    : state_(state), channel_(channel), shell_(shell), messages_(messages)
{
}

bool LoggedEventsSelection::sendMask(bool showBusy)
{
    QByteArray reply;
    return channel_.sendLoggerCommand(LoggedEventMask::command(LoggedEventMask::fromState(state_)), reply, 0,
                                      0, showBusy);
}

bool LoggedEventsSelection::loggedEventsMenuItemClick(const Chooser &choose,
                                                      const std::function<void()> &writeSettings)
{
    LoggedEventMask::Flags flags = LoggedEventMask::flags(state_);
    if (!choose(flags))
        return false;
    LoggedEventMask::setFlags(state_, flags);

    if (state_.Online) {
        shell_.setStatusText(u"Setting Logged Events"_s);
        // A failure leaves the connection state alone; the choice stays made
        // and goes out again with "Send to KVR1".
        if (!sendMask(false))
            messages_.error(u"Error"_s, u"Error changing settings on Calvex Event Logger."_s);
        shell_.restoreHintText();
    }
    if (writeSettings)
        writeSettings();
    return true;
}

} // namespace kvr
