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
    case 1:
        items |= AccessItem::SettingsMenu;
        [[fallthrough]];
    case 2:
        items |= AccessItem::UsersMenu | AccessItem::OperatorsMenuItem | AccessItem::UsersButton;
        [[fallthrough]];
    case 3:
        items |= AccessItem::AllEventsMenuItem | AccessItem::SelectedEventsMenuItem |
                 AccessItem::EventOptionsMenuItem | AccessItem::ChangeOperatorCodeMenuItem;
        break;
    default:
        break;
    }
    return items;
}

} // namespace kvr
