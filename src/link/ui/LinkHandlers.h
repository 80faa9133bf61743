#pragma once
#include "link/ConnectionView.h"

#include <QObject>

#include <memory>

class QActionGroup;
class QPainter;
class QRect;

namespace kvr {

class AppSettings;
class EventLog;
class LoggerConnection;
class LoggerLink;
class SerialPortScanner;
class TMainForm;

// The main window's side of the logger link: the port menus, the status-bar
// panels and clicks, "&Check For KVR1", the clock transfer and the choice of
// logged events. The connection logic stays in LoggerConnection.
class LinkHandlers : public QObject, public ConnectionView {
    Q_OBJECT
public:
    LinkHandlers(TMainForm &form, AppSettings &settings, EventLog &eventLog);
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
    void logSoftwareEvent(const EventStruct &event) override;
    void storeComPort(int number) override;

Q_SIGNALS:
    // The logger came or went: windows with logger-dependent buttons of their
    // own (the controllers window) follow it.
    void loggerItemsEnabledChanged(bool online);

private:
    void drawPanel(QPainter &painter, int panel, const QRect &rect);
    void statusBarMouseReleased(Qt::MouseButton button, QPoint pos);

    TMainForm &m_form;
    AppSettings &m_settings;
    EventLog &m_eventLog;
    std::unique_ptr<LoggerLink> m_link;
    std::unique_ptr<SerialPortScanner> m_scanner;
    std::unique_ptr<LoggerConnection> m_connection;
    QActionGroup *m_menuGroup = nullptr;
    QActionGroup *m_popupGroup = nullptr;
};

} // namespace kvr
