/*
 * Answers the menu commands for logging in and out and for operators by checking the session,
 * running a modal dialog where one is needed and passing the outcome on. The dialogs and the
 * session share one AppState: CurrentOperator is read after the login box closes, and
 * EditedOperator names the operator the editor works on. Changes to operators end in the save
 * hook.
 */
#include "access/ui/AccessHandlers.h"

#include "common/ui/DialogPlacement.h"
#include "access/ui/TDisplayOperatorsForm.h"
#include "access/ui/TEditOperatorForm.h"
#include "access/ui/TLoginBox.h"

namespace kvr {

AccessHandlers::AccessHandlers(AppState &state, SiteData &site, MessageService &messages, QWidget *mainWindow,
                               Hooks hooks)
    : m_state(state), m_site(site), m_messages(messages), m_mainWindow(mainWindow),
      m_save(std::move(hooks.saveSiteData)),
      m_session(state, {std::move(hooks.logSoftwareEvent), std::move(hooks.applyAccess),
                       std::move(hooks.checkLogger)})
{
}

void AccessHandlers::save()
{
    if (m_save)
        m_save();
}

void AccessHandlers::LogInMenuItemClick()
{
    if (m_session.loggedIn())
        return;
    TLoginBox box(m_state, m_site, m_messages, m_mainWindow);
    box.adjustSize();
    centreOverOwner(&box, m_mainWindow);
    // logIn() is given the operator by dereferencing CurrentOperator, so an accepted box without
    // one must stop here too.
    if (box.exec() != QDialog::Accepted || !m_state.CurrentOperator)
        return;
    m_session.logIn(*m_state.CurrentOperator);
}

void AccessHandlers::LogOutMenuItemClick()
{
    if (m_session.loggedIn())
        m_session.logOut();
}

void AccessHandlers::ChangeOperatorCodeMenuItemClick()
{
    if (!m_session.enabledItems().testFlag(AccessItem::ChangeOperatorCodeMenuItem))
        return;
    // The editor works on EditedOperator and returns false at once when it is null, so the target
    // is set first.
    m_state.EditedOperator = m_state.CurrentOperator;
    if (TEditOperatorForm::run(QStringLiteral("Edit Operator Code"), m_state, m_site, m_messages, m_mainWindow))
        save();
}

void AccessHandlers::OperatorsMenuItemClick()
{
    // The same right as the menu item's enabled state, checked here too; the
    // window applies the level rule row by row.
    if (!m_session.enabledItems().testFlag(AccessItem::OperatorsMenuItem))
        return;
    TDisplayOperatorsForm::run(
        m_state, m_site, m_messages, [this] { save(); }, m_mainWindow);
}

} // namespace kvr
