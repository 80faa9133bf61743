#pragma once
#include "common/MainView.h"

#include <QFlags>

#include <array>

namespace kvr {

// The main-window items (menu items and toolbar buttons) whose enabled state
// follows the login. Everything else on the window ignores it.
enum class AccessItem : unsigned {
    LogInMenuItem = 1u << 0,
    LoginButton = 1u << 1,
    LogOutMenuItem = 1u << 2,
    LogoutButton = 1u << 3,
    PreferencesMenuItem = 1u << 4,
    AllEventsButton = 1u << 5,
    SelectedEventsButton = 1u << 6,
    AllEventsMenuItem = 1u << 7,
    SelectedEventsMenuItem = 1u << 8,
    EventOptionsMenuItem = 1u << 9,
    ChangeOperatorCodeMenuItem = 1u << 10,
    UsersMenu = 1u << 11,
    UsersButton = 1u << 12,
    OperatorsMenuItem = 1u << 13,
    SettingsMenu = 1u << 14,
    AlarmsMenuItem = 1u << 15,
    ReportsMenuItem = 1u << 16,
};
Q_DECLARE_FLAGS(AccessItems, AccessItem)
Q_DECLARE_OPERATORS_FOR_FLAGS(AccessItems)

// Which items an operator may use. The main window walks allItems() and
// enables each item exactly when it is in the set it was given, so switching
// operators also takes away what the previous level had.
class AccessTable {
public:
    static constexpr std::array<AccessItem, 17> allItems{
        AccessItem::LogInMenuItem,
        AccessItem::LoginButton,
        AccessItem::LogOutMenuItem,
        AccessItem::LogoutButton,
        AccessItem::PreferencesMenuItem,
        AccessItem::AllEventsButton,
        AccessItem::SelectedEventsButton,
        AccessItem::AllEventsMenuItem,
        AccessItem::SelectedEventsMenuItem,
        AccessItem::EventOptionsMenuItem,
        AccessItem::ChangeOperatorCodeMenuItem,
        AccessItem::UsersMenu,
        AccessItem::UsersButton,
        AccessItem::OperatorsMenuItem,
        AccessItem::SettingsMenu,
        AccessItem::AlarmsMenuItem,
        AccessItem::ReportsMenuItem,
    };

    // Nobody logged in: only the log-in items.
    static AccessItems loggedOut();
    // Logged in at a level; 1 grants the most. A level outside 1..3 gets only
    // the items every logged-in operator has.
    static AccessItems loggedIn(int level);
    // The window command an item names; a toolbar button and its menu item
    // name the same command.
    static MainCommand command(AccessItem item);
};

} // namespace kvr
