#include "access/ui/AccessHandlers.h"

#include "app/ui/DialogPlacement.h"
#include "access/ui/TDisplayOperatorsForm.h"
#include "access/ui/TEditOperatorForm.h"
#include "access/ui/TLoginBox.h"

namespace kvr {

AccessHandlers::AccessHandlers(AppState &state, SiteData &site, MessageService &messages, QWidget *mainWindow,
                               Hooks hooks)
    : state_(state), site_(site), messages_(messages), mainWindow_(mainWindow),
      save_(std::move(hooks.saveSiteData)),
      session_(state, {std::move(hooks.logSoftwareEvent), std::move(hooks.applyAccess),
                       std::move(hooks.checkLogger)})
{
}

void AccessHandlers::save()
{
    if (save_)
        save_();
}

void AccessHandlers::LogInMenuItemClick()
{
    if (session_.loggedIn())
        return;
    TLoginBox box(state_, site_, messages_, mainWindow_);
    box.adjustSize();
    centreOverOwner(&box, mainWindow_);
    if (box.exec() != QDialog::Accepted || !state_.CurrentOperator)
        return;
    session_.logIn(*state_.CurrentOperator);
}

void AccessHandlers::LogOutMenuItemClick()
{
    if (session_.loggedIn())
        session_.logOut();
}

void AccessHandlers::ChangeOperatorCodeMenuItemClick()
{
    if (!session_.enabledItems().testFlag(AccessItem::ChangeOperatorCodeMenuItem))
        return;
    state_.EditedOperator = state_.CurrentOperator;
    if (TEditOperatorForm::run(QStringLiteral("Edit Operator Code"), state_, site_, messages_, mainWindow_))
        save();
}

void AccessHandlers::OperatorsMenuItemClick()
{
    // The same right as the menu item's enabled state, checked here too; the
    // window applies the level rule row by row.
    if (!session_.enabledItems().testFlag(AccessItem::OperatorsMenuItem))
        return;
    TDisplayOperatorsForm::run(
        state_, site_, messages_, [this] { save(); }, mainWindow_);
}

} // namespace kvr
