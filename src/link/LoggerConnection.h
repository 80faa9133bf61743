#pragma once
#include "link/PortScanner.h"
#include "link/StatusBarGeometry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kvr {

struct AppState;
class ConnectionView;
class LoggerLink;
class MainShell;
class MessageService;

// The online/offline state of the logger and everything hanging on it: the
// port list and its menus, opening the chosen port, the presence check, the
// status-bar indicators and the "Online"/"Offline" software events. The one
// place that changes AppState::Online.
class LoggerConnection {
public:
    LoggerConnection(AppState &state, LoggerLink &link, PortScanner &scanner, ConnectionView &view,
                     MessageService &messages, MainShell &shell);
    ~LoggerConnection();

    // Tells whether a port that would not open exists but may not be opened
    // by this account. The system's own check is set by the constructor.
    using PermissionProbe = std::function<bool(const QString &location)>;
    void setPermissionProbe(PermissionProbe probe) { m_permissionDenied = std::move(probe); }
    static bool systemDeniesAccess(const QString &location);
    // What the operator is told, once per device, when the probe says so;
    // `group` (the device's group, may be empty) is the one to join.
    static QString permissionText(const QString &location, const QString &group);

    LoggerConnection(const LoggerConnection &) = delete;
    LoggerConnection &operator=(const LoggerConnection &) = delete;

    // Rescans the ports; when the list differs from the last scan (or the
    // open port failed since), rebuilds the menus and returns true.
    bool refreshPortList();
    // Selects, opens, drains and tests the port with number n. Without
    // forced, the port already open under n is left alone.
    void openLoggerPort(int n, bool forced, bool reportErrors);
    // The presence check: a bare 'p' frame answered by a valid frame reply.
    bool pingLogger();
    // Pings and applies the answer. While another exchange waits on the line
    // the ping would be refused, which is no answer: the state stays.
    void checkPresence();
    // Reads the logger's status block for its daylight-saving offset.
    void pollLoggerStatus();
    // Applies a check result to the indicators, the menus and the state;
    // logs "Online"/"Offline" once per change.
    void setLoggerOnline(bool online);

    // "&Check For KVR1": the current port first, then every other listed port
    // from the last up, until the logger answers.
    void checkForKVR1();
    // Operator commands; ignored while a transaction is under way, whose
    // port they would close under it.
    void checkForKVR1MenuItemClick();
    void comPortMenuItemClick(int number);

    // The link part of the one-second events timer; eventCheck runs when the
    // automatic check is due and the logger is online.

    // Every 500 ms: OFFLINE blinks.
    void flashOfflineTimerTimer();
    bool offlineBlink() const { return m_offlineBlink; }

    // Status-bar clicks in the status bar's coordinates.
    void statusBarDblClick(int x, const StatusBarGeometry::Widths &widths);
    bool shouldPopupPortMenu(bool rightButton, int x, const StatusBarGeometry::Widths &widths) const;

    bool isPortOpen() const;
    bool isOnline() const;
    const QList<PortEntry> &ports() const { return m_ports; }
    bool portMenuEnabled() const { return m_portMenuEnabled; }
    int checkedPortNumber() const { return m_checkedNumber; }
    QString portListSignature() const { return m_signature; }
    // The port's name as the status bar and messages show it.
    QString portLabel(int n) const;

private:
    const PortEntry *entry(int n) const;
    void checkPortItem(int n);
    void onPortFailure();

    AppState &m_state;
    LoggerLink &m_link;
    PortScanner &m_scanner;
    ConnectionView &m_view;
    MessageService &m_messages;
    MainShell &m_shell;

    QList<PortEntry> m_ports;
    QString m_signature;
    bool m_rescanDue = false;
    int m_openingDepth = 0; // inside openLoggerPort
    bool m_portMenuEnabled = true;
    int m_checkedNumber = 0;
    int m_portNameNumber = 1; // the port the serial line was last pointed at
    bool m_offlineBlink = false;
    PermissionProbe m_permissionDenied;
    QStringList m_permissionReported; // devices whose lack of permission was shown
};

} // namespace kvr
