#pragma once
#include <QString>

namespace kvr {

// The main window's commands: one per menu item, a toolbar button sharing
// the item's command where it has one.
enum class MainCommand {
    LogIn,  // "&Log In", LoginButton
    LogOut, // "&Log Out", LogoutButton
    CheckForKVR1,
    ChangeOperatorCode,
    Operators,
    Preferences, // the submenu
    ShowToolbar,
    Font,
    Colors,
    Exit,
    AllEvents,      // "&All Events", AllEventsButton
    SelectedEvents, // "&Selected Events", SelectedEventsButton
    GetNewEvents,   // "&Get New Events", GetNewEventsButton
    Reports,        // the submenu "&Reports"
    OnSiteNow,
    Attendance,
    EventOptions, // the submenu
    AutoCheckNewEvents,
    SetAutoCheckTime,
    SettingsMenu, // the top-level menu
    Controllers,
    DoorRoles,
    SetTime,
    LoggedEvents,
    ComPort, // the submenu
    GetSettingsFromLogger,
    SendSettingsToLogger,
    UsersMenu,    // the top-level menu
    DisplayUsers, // "&Display", UsersButton
    GetUsersFromLogger,
    SendUsersToLogger,
    Alarms,        // Events > "A&larms..."
    AlarmSettings, // Settings > "&Alarms..."
    HelpContents,  // "&Contents", HelpButton
    HelpAbout,
};
inline constexpr int MainCommandCount = static_cast<int>(MainCommand::HelpAbout) + 1;

// What handlers may do to the main window's commands without knowing its
// widgets: enable, check and caption them. Enabling a command enables its
// menu item and its toolbar button together. The main window implements it;
// tests use a recording fake.
class MainView {
public:
    virtual ~MainView() = default;

    virtual bool commandEnabled(MainCommand command) const = 0;
    virtual void setCommandEnabled(MainCommand command, bool enabled) = 0;
    virtual bool commandChecked(MainCommand command) const = 0;
    virtual void setCommandChecked(MainCommand command, bool checked) = 0;
    virtual void setCommandText(MainCommand command, const QString &text) = 0;
    // The live list takes the present colours and DisplayFont.
    virtual void applyListAppearance() = 0;
};

} // namespace kvr
