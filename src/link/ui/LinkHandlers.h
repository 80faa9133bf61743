#pragma once
#include "common/MainContext.h"
#include "link/ConnectionView.h"

#include <QObject>

#include <memory>

class QActionGroup;
class QMenu;
class QPainter;
class QRect;
class QWidget;

namespace kvr {

class AppSettings;
class LoggerConnection;
class LoggerLink;
class MainShell;
class MainView;
class PanelStatusBar;
class SerialPortScanner;

// The main window's side of the logger link: the port menus, the status-bar
// panels and clicks, "&Check For KVR1", the clock transfer and the choice of
// logged events. The connection logic stays in LoggerConnection.
class LinkHandlers : public QObject, public ConnectionView {
    Q_OBJECT
public:
    // It draws and reads the status bar and fills the two port menus it is
    // given; everything else of the window it reaches through MainView.
    LinkHandlers(MainContext context, MainShell &shell, MainView &view, QWidget *dialogParent,
                 PanelStatusBar &statusBar, QMenu &portMenu, QMenu &portPopupMenu, AppSettings &settings);
    ~LinkHandlers() override;

    LoggerLink &link() { return *m_link; }
    LoggerConnection &connection() { return *m_connection; }

    // Start-up: port list at construction; the first port and the open at
    // first activation.
    void buildPortMenus();
    void choosePortAtStartup();
    void openAtStartup();
    void closePort();

    void SetTimeMenuItemClick();
    void LoggedEventsMenuItemClick();
    void CheckForKVR1MenuItemClick();
    void FlashOfflineTimerTimer();

    // ConnectionView
    void setConnectionText(const QString &text) override;
    void setPortText(const QString &text) override;
    void repaintStatusBar() override;
    void rebuildPortMenus(const QList<PortEntry> &entries, int checkedNumber) override;
    void checkPortMenuItem(int number) override;
    void setPortMenuEnabled(bool enabled) override;
    void setLoggerItemsEnabled(bool online) override;
    void setGetNewEventsEnabled(bool enabled) override;
    bool autoCheckEnabled() const override;
    void reportOnlineChange(bool online, const QString &loggerSeries) override;
    void storeComPort(int number) override;

Q_SIGNALS:
    // The logger came or went: windows with logger-dependent buttons of their
    // own (the controllers window) follow it.
    void loggerItemsEnabledChanged(bool online);
    // The logger came online or went offline (once per change, in order).
    void onlineChanged(bool online, const QString &loggerSeries);

private:
    void drawPanel(QPainter &painter, int panel, const QRect &rect);
    void statusBarMouseReleased(Qt::MouseButton button, QPoint pos);

    MainContext m_ctx;
    MainShell &m_shell;
    MainView &m_view;
    QWidget *m_dialogParent;
    PanelStatusBar &m_statusBar;
    QMenu &m_portMenu;
    QMenu &m_portPopupMenu;
    AppSettings &m_settings;
    std::unique_ptr<LoggerLink> m_link;
    std::unique_ptr<SerialPortScanner> m_scanner;
    std::unique_ptr<LoggerConnection> m_connection;
    QActionGroup *m_menuGroup = nullptr;
    QActionGroup *m_popupGroup = nullptr;
};

} // namespace kvr
