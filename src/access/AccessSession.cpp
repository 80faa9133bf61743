/*
 * Moves the current operator in the shared AppState and reports the change through optional hooks.
 * enabledItems derives the item set from whoever is current at that moment. Both logIn and logOut
 * therefore change the state before they apply the items.
 */
#include "access/AccessSession.h"

namespace kvr {

AccessSession::AccessSession(AppState &state, Hooks hooks) : m_state(state), m_hooks(std::move(hooks))
{
}

EventStruct AccessSession::operatorEvent(const QString &name, const QString &action)
{
    EventStruct event;
    event.Kind = SoftwareEventKind;
    event.EventText = name;
    event.ActionText = action;
    return event;
}

AccessItems AccessSession::enabledItems() const
{
    return m_state.CurrentOperator ? AccessTable::loggedIn(m_state.CurrentOperator->Level)
                                  : AccessTable::loggedOut();
}

void AccessSession::logIn(Operator &op)
{
    m_state.CurrentOperator = &op;
    if (m_hooks.logSoftwareEvent)
        m_hooks.logSoftwareEvent(operatorEvent(op.Name, QStringLiteral("Logged On")));
    if (m_hooks.applyAccess)
        m_hooks.applyAccess(enabledItems());
    // The connection-dependent items inside the menus just enabled follow the
    // logger's state.
    if (m_hooks.checkLogger)
        m_hooks.checkLogger();
}

void AccessSession::logOut()
{
    // The event has to be built before the pointer is cleared, since it takes the leaving
    // operator's name from it. With nobody logged on, no event is recorded.
    if (m_state.CurrentOperator && m_hooks.logSoftwareEvent)
        m_hooks.logSoftwareEvent(operatorEvent(m_state.CurrentOperator->Name, QStringLiteral("Logged Off")));
    m_state.CurrentOperator = nullptr;
    if (m_hooks.applyAccess)
        m_hooks.applyAccess(enabledItems());
}

} // namespace kvr
