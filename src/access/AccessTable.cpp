/*
 * Maps login levels to sets of enabled window items, and single items to the commands they
 * trigger. The sets are bit flags, built by combining items with OR. Nothing is stored between
 * calls, so each result depends on the argument alone.
 */
#include "access/AccessTable.h"

namespace kvr {

AccessItems AccessTable::loggedOut()
{
    return AccessItem::LogInMenuItem | AccessItem::LoginButton;
}

AccessItems AccessTable::loggedIn(int level)
{
    AccessItems items = AccessItem::LogOutMenuItem | AccessItem::LogoutButton |
                        AccessItem::PreferencesMenuItem | AccessItem::AllEventsButton |
                        AccessItem::SelectedEventsButton;
    // Each level has everything of the levels below it.
    switch (level) {
    // A level enters at its own case and falls through to the later ones. Level 2 skips
    // SettingsMenu and collects the items of cases 2 and 3; level 0 or 4 matches no case and keeps
    // the five items set above.
    case 1:
        items |= AccessItem::SettingsMenu;
        [[fallthrough]];
    case 2:
        items |= AccessItem::UsersMenu | AccessItem::OperatorsMenuItem | AccessItem::UsersButton;
        [[fallthrough]];
    case 3:
        items |= AccessItem::AllEventsMenuItem | AccessItem::SelectedEventsMenuItem |
                 AccessItem::EventOptionsMenuItem | AccessItem::ChangeOperatorCodeMenuItem |
                 AccessItem::AlarmsMenuItem |
                 AccessItem::ReportsMenuItem;
        break;
    default:
        break;
    }
    return items;
}

MainCommand AccessTable::command(AccessItem item)
{
    switch (item) {
    case AccessItem::LogInMenuItem:
    case AccessItem::LoginButton:
        return MainCommand::LogIn;
    case AccessItem::LogOutMenuItem:
    case AccessItem::LogoutButton:
        return MainCommand::LogOut;
    case AccessItem::PreferencesMenuItem:
        return MainCommand::Preferences;
    case AccessItem::AllEventsButton:
    case AccessItem::AllEventsMenuItem:
        return MainCommand::AllEvents;
    case AccessItem::SelectedEventsButton:
    case AccessItem::SelectedEventsMenuItem:
        return MainCommand::SelectedEvents;
    case AccessItem::EventOptionsMenuItem:
        return MainCommand::EventOptions;
    case AccessItem::ChangeOperatorCodeMenuItem:
        return MainCommand::ChangeOperatorCode;
    case AccessItem::UsersMenu:
        return MainCommand::UsersMenu;
    case AccessItem::UsersButton:
        return MainCommand::DisplayUsers;
    case AccessItem::OperatorsMenuItem:
        return MainCommand::Operators;
    case AccessItem::SettingsMenu:
        return MainCommand::SettingsMenu;
    case AccessItem::AlarmsMenuItem:
        return MainCommand::Alarms;
    case AccessItem::ReportsMenuItem:
        return MainCommand::Reports;
    }
    // Reached only by a value that is no single enumerator, such as two flags combined. The switch
    // has no default label, so a compiler that checks enum switches can report a new item left
    // without a command.
    return MainCommand::LogIn;
}

} // namespace kvr
