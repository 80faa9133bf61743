#pragma once

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kvr {

struct AppState;
struct SiteData;
class AppSettings;
class Clock;
class FileDialogs;
class LoggerChannel;
class MessageService;
class MainShell;
class SiteStore;
class TDisplayUsersForm;
class UsersModel;

// The main window's Users menu: the users window, and the users fetched from
// and sent to the logger. Its dialogs open over dialogParent.
class UsersHandlers {
public:
    // What the users window borrows from the printing and the controllers:
    // "&Print Users" and "P&rinter Setup" of its File menu, and the report of
    // the controllers' answers to command 17 (ReportControllerErrors).
    struct Services {
        std::function<void(const UsersModel &model, QWidget *window)> printUsers;
        std::function<void(QWidget *window)> printerSetup;
        std::function<bool(int index, const QByteArray &reply)> reportControllerErrors;
    };

    struct Context {
        AppState &state;
        SiteData &site;
        MessageService &messages;
        FileDialogs &fileDialogs;
        Clock &clock;
    };

    UsersHandlers(Context context, MainShell &shell, LoggerChannel &channel, SiteStore &store,
                  AppSettings &settings, QWidget *dialogParent, Services services);

    // "&Display" and the toolbar's UsersButton.
    void DisplayUsersMenuItemClick();
    // "&Get from KVR1".
    void GetUsersFromLoggerMenuItemClick();
    // "&Send to KVR1".
    void SendUsersToLoggerMenuItemClick();

    // Tests run the window themselves instead of showing it modally.
    std::function<void(TDisplayUsersForm &)> runWindow;

private:
    Context m_ctx;
    MainShell &m_shell;
    LoggerChannel &m_channel;
    SiteStore &m_store;
    AppSettings &m_settings;
    Services m_services;
    QPointer<QWidget> m_dialogParent;
};

} // namespace kvr
