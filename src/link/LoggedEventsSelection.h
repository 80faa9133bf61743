#pragma once
#include "link/LoggedEventMask.h"

#include <functional>

namespace kvr {

struct AppState;
class LoggerChannel;
class MainShell;
class MessageService;

// "Select &Events to be Logged": the operator's choice goes into the flags,
// to the logger while online, and to the settings file in any case.
class LoggedEventsSelection {
public:
    // Shows the dialog with the boxes set from flags; true on OK with flags
    // holding the boxes.
    using Chooser = std::function<bool(LoggedEventMask::Flags &flags)>;

    LoggedEventsSelection(AppState &state, LoggerChannel &channel, MainShell &shell,
                          MessageService &messages);

    // writeSettings stores the five Events/Log* keys from the flags; it runs
    // after every OK, online or not. Returns whether the operator chose OK.
    bool loggedEventsMenuItemClick(const Chooser &choose, const std::function<void()> &writeSettings);

    // Sends the mask of the present flags (command 20, no reply).
    bool sendMask(bool showBusy);

private:
    AppState &m_state;
    LoggerChannel &m_channel;
    MainShell &m_shell;
    MessageService &m_messages;
};

} // namespace kvr
