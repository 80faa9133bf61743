#include "access/AccessSession.h"

namespace kvr {

AccessSession::AccessSession(AppState &state, Hooks hooks) : state_(state), hooks_(std::move(hooks))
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
    return state_.CurrentOperator ? AccessTable::loggedIn(state_.CurrentOperator->Level)
                                  : AccessTable::loggedOut();
}

void AccessSession::logIn(Operator &op)
{
    state_.CurrentOperator = &op;
    if (hooks_.logSoftwareEvent)
        hooks_.logSoftwareEvent(operatorEvent(op.Name, QStringLiteral("Logged On")));
    if (hooks_.applyAccess)
        hooks_.applyAccess(enabledItems());
    // The connection-dependent items inside the menus just enabled follow the
    // logger's state.
    if (hooks_.checkLogger)
        hooks_.checkLogger();
}

void AccessSession::logOut()
{
    if (state_.CurrentOperator && hooks_.logSoftwareEvent)
        hooks_.logSoftwareEvent(operatorEvent(state_.CurrentOperator->Name, QStringLiteral("Logged Off")));
    state_.CurrentOperator = nullptr;
    if (hooks_.applyAccess)
        hooks_.applyAccess(enabledItems());
}

} // namespace kvr
