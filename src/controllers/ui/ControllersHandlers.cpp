#include "controllers/ui/ControllersHandlers.h"

namespace kvr {

ControllersHandlers::ControllersHandlers(AppState &state, SiteData &site, LoggerChannel &channel, MainShell &shell,
                                         MessageService &messages, QWidget *mainWindow, Hooks hooks)
    : m_state(state), m_site(site), m_messages(messages), m_mainWindow(mainWindow), m_hooks(std::move(hooks)),
      m_transfers(state, site, channel, shell, messages, m_hooks.transfers)
{
}

void ControllersHandlers::ControllersMenuItemClick()
{
    if (m_window) // already open (the menu is reachable while a transfer waits)
        return;
    TDisplayControllersForm::Hooks hooks;
    hooks.saveSiteData = m_hooks.transfers.saveSiteData;
    hooks.readSendSettingsChecked = m_hooks.readSendSettingsChecked;
    hooks.writeSendSettingsChecked = m_hooks.writeSendSettingsChecked;
    TDisplayControllersForm::run(m_state, m_site, m_messages, m_transfers, std::move(hooks), m_mainWindow,
                                 [this](TDisplayControllersForm *window) { m_window = window; });
}

// The wiring runs these once the line is free: a transfer that waits is no
// reason to ignore them.
void ControllersHandlers::GetSettingsFromLoggerMenuItemClick()
{
    m_transfers.GetSettingsFromLoggerMenuItemClick();
}

void ControllersHandlers::SendSettingsToLoggerMenuItemClick()
{
    m_transfers.SendSettingsToLoggerMenuItemClick();
}

void ControllersHandlers::SetLoggerOnline(bool online)
{
    if (m_window)
        m_window->SetLoggerOnline(online);
}

} // namespace kvr
