#pragma once
#include "access/AccessTable.h"
#include "common/AppState.h"
#include "events/EventStruct.h"
#include "site/SiteData.h"

#include <functional>

namespace kvr {

// Logging operators on and off: the software events, the items of the main
// window and the logger check after a log-on. The main window supplies the
// three hooks; any of them may be empty.
class AccessSession {
public:
    struct Hooks {
        // Records a software event (kind 201) in the live list and the log.
        std::function<void(const EventStruct &)> logSoftwareEvent;
        // Enables exactly the given items of AccessTable::allItems.
        std::function<void(AccessItems)> applyAccess;
        // Pings the logger and sets the connection state from the answer.
        std::function<void()> checkLogger;
    };

    AccessSession(AppState &state, Hooks hooks);

    // op has passed the login; it becomes the current operator.
    void logIn(Operator &op);
    void logOut();

    bool loggedIn() const { return m_state.CurrentOperator != nullptr; }
    // The items the window should show enabled now.
    AccessItems enabledItems() const;

    static EventStruct operatorEvent(const QString &name, const QString &action);

private:
    AppState &m_state;
    Hooks m_hooks;
};

} // namespace kvr
