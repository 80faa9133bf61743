#pragma once
#include "common/AppState.h"
#include "controllers/ControllerTransfers.h"
#include "controllers/ui/TDisplayControllersForm.h"
#include "site/SiteData.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace kvr {

class LoggerChannel;
class MainShell;
class MessageService;

// The main window's handlers for the controllers: "&Controllers" of the
// Settings menu, "&Get from KVR1" and "&Send to KVR1", and the connection's
// hook that enables the controllers window's upload and reprogram buttons
// while the window is open.
class ControllersHandlers {
public:
    struct Hooks {
        ControllerTransfers::Hooks transfers;
        std::function<bool()> readSendSettingsChecked;
        std::function<void(bool)> writeSendSettingsChecked;
    };

    ControllersHandlers(AppState &state, SiteData &site, LoggerChannel &channel, MainShell &shell,
                        MessageService &messages, QWidget *mainWindow, Hooks hooks);

    void ControllersMenuItemClick();
    void GetSettingsFromLoggerMenuItemClick();
    void SendSettingsToLoggerMenuItemClick();
    // The online state changed: an open controllers window enables its
    // upload and reprogram buttons by it.
    void SetLoggerOnline(bool online);

    ControllerTransfers &transfers() { return m_transfers; }
    TDisplayControllersForm *controllersWindow() const { return m_window; }

private:
    AppState &m_state;
    SiteData &m_site;
    MessageService &m_messages;
    QPointer<QWidget> m_mainWindow;
    Hooks m_hooks;
    ControllerTransfers m_transfers;
    QPointer<TDisplayControllersForm> m_window;
};

} // namespace kvr
