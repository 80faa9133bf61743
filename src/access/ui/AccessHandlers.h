#pragma once
#include "access/AccessSession.h"
#include "common/AppState.h"
#include "common/MessageService.h"
#include "site/SiteData.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace kvr {

// The main window's handlers for logging in and out and for the operators.
// The window creates one, passing what the work needs, and calls the four
// handlers from its menu items and toolbar buttons.
class AccessHandlers {
public:
    struct Hooks {
        // Records a software event (kind 201): LogSoftwareEvent.
        std::function<void(const EventStruct &)> logSoftwareEvent;
        // Enables exactly the given items of AccessTable::allItems, disables
        // the others.
        std::function<void(AccessItems)> applyAccess;
        // PingLogger, then SetLoggerOnline with its answer.
        std::function<void()> checkLogger;
        // SaveSiteData.
        std::function<void()> saveSiteData;
    };

    AccessHandlers(AppState &state, SiteData &site, MessageService &messages, QWidget *mainWindow,
                   Hooks hooks);

    // "&Log In", the toolbar LoginButton, and Enter in the main window while
    // LoginButton is enabled.
    void LogInMenuItemClick();
    // "&Log Out" and the toolbar LogoutButton.
    void LogOutMenuItemClick();
    // "Change &Operator Code": the logged-in operator's own password.
    void ChangeOperatorCodeMenuItemClick();
    // "Edit &Operators".
    void OperatorsMenuItemClick();

    AccessSession &session() { return m_session; }

private:
    void save();

    AppState &m_state;
    SiteData &m_site;
    MessageService &m_messages;
    QPointer<QWidget> m_mainWindow;
    std::function<void()> m_save;
    AccessSession m_session;
};

} // namespace kvr
