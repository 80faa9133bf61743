#pragma once
#include "site/SiteData.h"
#include "site/UserEditRules.h"

#include <QByteArray>

#include <functional>

class QObject;

namespace kvr {

struct AppState;
class Clock;
class LoggerChannel;
class MainShell;
class MessageService;

// Storing an edited or deleted user: the name history, the logger's copy
// (command 17 or 18 while online), the controllers' error report and the
// save of the data file, in that order.
class UserUpdate {
public:
    struct Hooks {
        // ReportControllerErrors(index, reply): index 8 with the 24-byte reply
        // of command 17. Returns whether a report was shown.
        std::function<bool(int index, const QByteArray &reply)> reportControllerErrors;
        // SaveSiteData.
        std::function<void()> saveSiteData;
    };

    enum class Result { Stored, CommandFailed, Cancelled };

    UserUpdate(SiteData &site, AppState &state, LoggerChannel &channel, MainShell &shell,
               MessageService &messages, const Clock &clock, Hooks hooks);

    // OK in the editor: the history record first, then (online) the logger
    // with 17 when updateControllers, else 18. The slot takes the new values
    // unless the command failed; the data file is saved either way.
    Result storeEdit(int slot, const UserEdit &edit, bool updateControllers);

    // Delete: asks to confirm (and, for a user the controllers know, whether
    // to delete him there too), tells the logger while online, then clears the
    // slot. A failed command leaves the slot as it was; after the
    // confirmation the data file is saved in every case.
    Result deleteUser(int slot);

    // The window's edit and delete wait for the line like the menu's
    // commands (see LoggerChannel::whenLineFree).
    void whenLineFree(QObject *context, std::function<void()> command);

    static QString communicationError(bool plural); // "...User not updated." / "...Users not updated."

private:
    bool sendToLogger(int slot, const UserStruct &user, bool updateControllers, const QString &failureText);

    SiteData &m_site;
    AppState &m_state;
    LoggerChannel &m_channel;
    MainShell &m_shell;
    MessageService &m_messages;
    const Clock &m_clock;
    Hooks m_hooks;
};

} // namespace kvr
