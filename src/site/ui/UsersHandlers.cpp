/*
 * Carries out the three commands of the Users menu. Displaying the users wires the window to the
 * settings, the printing services and a UserUpdate that saves through the site store. Fetching and
 * sending first ask for confirmation and then run a UserTransfer over the logger channel. The
 * update and transfer objects are made anew for each command and end with it.
 */
#include "site/ui/UsersHandlers.h"

#include "common/AppSettings.h"
#include "common/AppState.h"
#include "common/MainShell.h"
#include "common/MessageService.h"
#include "site/SiteStore.h"
#include "site/UserTransfer.h"
#include "site/UserUpdate.h"
#include "site/UsersModel.h"
#include "site/ui/TDisplayUsersForm.h"


namespace kvr {

UsersHandlers::UsersHandlers(Context context, MainShell &shell, LoggerChannel &channel, SiteStore &store,
                             AppSettings &settings, QWidget *dialogParent, Services services)
    : m_ctx(context), m_shell(shell), m_channel(channel), m_store(store), m_settings(settings),
      m_services(std::move(services)), m_dialogParent(dialogParent)
{
}

void UsersHandlers::DisplayUsersMenuItemClick()
{
    // Declared before the window, which keeps a reference to it, so it is destroyed after the
    // window. The second callback lets the update save the site data without knowing the store.
    UserUpdate update(m_ctx.site, m_ctx.state, m_channel, m_shell, m_ctx.messages, m_ctx.clock,
                      {m_services.reportControllerErrors, [this] { m_store.SaveSiteData(); }});
    TDisplayUsersForm::Hooks hooks;
    hooks.readUpdateControllersChecked = [this] { return m_settings.readUpdateControllersChecked(); };
    hooks.writeUpdateControllersChecked = [this](bool on) { m_settings.writeUpdateControllersChecked(on); };
    hooks.writeSavePath = [this] { m_settings.writeUsersSavePath(); };
    hooks.printUsers = m_services.printUsers;
    hooks.printerSetup = m_services.printerSetup;
    // When runWindow is set it drives the window in place of run(), so the sizes are stored
    // explicitly afterwards.
    if (runWindow) {
        TDisplayUsersForm window(m_ctx.state, m_ctx.site, m_ctx.messages, m_ctx.fileDialogs, update, hooks,
                                 m_dialogParent);
        runWindow(window);
        window.storeGeometry();
        return;
    }
    TDisplayUsersForm::run(m_ctx.state, m_ctx.site, m_ctx.messages, m_ctx.fileDialogs, update, hooks,
                           m_dialogParent);
}

void UsersHandlers::GetUsersFromLoggerMenuItemClick()
{
    // The local users are replaced: No is the default.
    if (!m_ctx.messages.askYesNo(UserTransfer::getQuestionTitle(), UserTransfer::getQuestion(), MsgIcon::Question,
                                 true))
        return;
    // Created only after a Yes, so a refusal leaves the channel and the site data untouched.
    UserTransfer transfer(m_channel, m_shell, m_ctx.messages, m_ctx.site);
    (void)transfer.FetchAllLoggerUsers();
}

void UsersHandlers::SendUsersToLoggerMenuItemClick()
{
    if (!m_ctx.messages.askYesNo(UserTransfer::sendQuestionTitle(), UserTransfer::sendQuestion(),
                                 MsgIcon::Question, true))
        return;
    UserTransfer transfer(m_channel, m_shell, m_ctx.messages, m_ctx.site);
    (void)transfer.SendAllUsersToLogger();
}

} // namespace kvr
