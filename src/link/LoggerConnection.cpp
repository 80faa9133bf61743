#include "link/LoggerConnection.h"

#include "common/AppState.h"
#include "common/MainShell.h"
#include "common/MessageService.h"
#include "link/ConnectionView.h"
#include "link/LoggerLink.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

const QByteArray PresenceCommand("\x01\x70", 2);
const QByteArray StatusCommand("\x01\x40", 2);
constexpr int StatusReplySize = 15;
constexpr int StatusTimeoutMs = 500;
constexpr int DstOffsetByte = 12;

// The group that would give this account the device: its own group when
// that group may read and write it, else none (the message then names the
// serial devices' usual group). Joining root's group is no remedy.
QString grantingGroup(const QString &location)
{
    const QFileInfo info(location);
    const QFile::Permissions groupRw = QFile::ReadGroup | QFile::WriteGroup;
    if (info.group().isEmpty() || info.group() == u"root"_s || (info.permissions() & groupRw) != groupRw)
        return {};
    return info.group();
}

} // namespace

LoggerConnection::LoggerConnection(AppState &state, LoggerLink &link, PortScanner &scanner,
                                   ConnectionView &view, MessageService &messages, MainShell &shell)
    : m_state(state), m_link(link), m_scanner(scanner), m_view(view), m_messages(messages), m_shell(shell)
{
    m_link.setPortFailureHandler([this] { onPortFailure(); });
    m_permissionDenied = systemDeniesAccess;
}

bool LoggerConnection::systemDeniesAccess(const QString &location)
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(location);
    if (::access(path.constData(), F_OK) != 0)
        return false; // gone, not forbidden
    return ::access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES;
#else
    // A Windows port that will not open is in use by another program.
    Q_UNUSED(location);
    return false;
#endif
}

QString LoggerConnection::permissionText(const QString &location, const QString &group)
{
    const QString owner = group.isEmpty() ? u"dialout"_s : group;
    return u"Unable to open "_s + location + u": this account may not use it.\r\n\n"_s +
           (group.isEmpty() ? u"Serial adapters belong to the group "_s
                            : u"The device belongs to the group "_s) +
           owner + u". Either have the administrator add this account to that group (sudo adduser $USER "_s +
           owner +
           u") and log in again, or, if the program was installed while the adapter was plugged in, "
           u"unplug the adapter and plug it in again."_s;
}

LoggerConnection::~LoggerConnection()
{
    m_link.setPortFailureHandler({});
}

bool LoggerConnection::isPortOpen() const
{
    return m_link.isOpen();
}

bool LoggerConnection::isOnline() const
{
    return m_state.Online;
}

const PortEntry *LoggerConnection::entry(int n) const
{
    const auto it =
        std::find_if(m_ports.cbegin(), m_ports.cend(), [n](const PortEntry &e) { return e.number == n; });
    return it == m_ports.cend() ? nullptr : &*it;
}

QString LoggerConnection::portLabel(int n) const
{
    if (const PortEntry *e = entry(n))
        return e->name;
#ifdef Q_OS_WIN
    return u"COM"_s + QString::number(n);
#else
    return u"port "_s + QString::number(n);
#endif
}

void LoggerConnection::onPortFailure()
{
    // The adapter went away and the port is closed. Rescan on the next tick
    // even if the list looks the same (it may be back already), so the
    // offline logic gets its chance to reopen it. Not for a port that fails
    // while being opened: that would retry, and report, every second.
    if (m_openingDepth == 0)
        m_rescanDue = true;
    setLoggerOnline(false);
}

bool LoggerConnection::refreshPortList()
{
    const QList<PortEntry> found = m_scanner.scan();
    QString signature;
    for (const PortEntry &e : found)
        signature += e.location + u'_';
    if (signature == m_signature && !m_rescanDue)
        return false;
    m_signature = signature;
    m_rescanDue = false;

    m_ports = found;
    m_portMenuEnabled = false;
    m_view.setPortMenuEnabled(false);
    // The item checked before the rebuild stays checked if it is still there.
    if (!entry(m_checkedNumber))
        m_checkedNumber = 0;
    m_view.rebuildPortMenus(m_ports, m_checkedNumber);
    if (!m_ports.isEmpty()) {
        m_portMenuEnabled = true;
        m_view.setPortMenuEnabled(true);
    }
    return true;
}

void LoggerConnection::checkPortItem(int n)
{
    if (entry(n))
        m_checkedNumber = n;
    m_view.checkPortMenuItem(n);
}

void LoggerConnection::openLoggerPort(int n, bool forced, bool reportErrors)
{
    if (m_ports.isEmpty()) {
        m_portMenuEnabled = false;
        m_view.setPortMenuEnabled(false);
        return;
    }
    // Choosing the port in use does nothing; a port that was closed after a
    // failure is opened again.
    if (!forced && n == m_state.ComPortNumber && m_link.isOpen())
        return;

    // Put the timer back as it was, not simply on: the timer's own tick
    // comes here and must not be re-entered while it waits for the logger.
    const bool timerWasEnabled = m_shell.eventsTimerEnabled();
    m_shell.setEventsTimerEnabled(false);
    m_link.close();
    checkPortItem(n);

    m_state.ComPortNumber = static_cast<uint8_t>(n);
    m_portNameNumber = n;
    const PortEntry *port = entry(n);
    bool failed = port == nullptr;
    ++m_openingDepth;
    if (!failed) {
        m_link.setPortName(port->location);
        failed = !m_link.open() || !m_link.drainInput();
    }
    if (failed) {
        setLoggerOnline(false);
        // A port this account may not open stays closed on every retry: the
        // operator learns why once, even from the quiet search of the ports.
        if (port && !m_permissionReported.contains(port->location) && m_permissionDenied &&
            m_permissionDenied(port->location)) {
            m_permissionReported.append(port->location);
            m_messages.error(u"Communications Error"_s,
                             permissionText(port->location, grantingGroup(port->location)));
        } else if (reportErrors) {
            m_messages.error(u"Communications Error"_s, u"Unable to open "_s + portLabel(n) + u'.');
        }
    }
    setLoggerOnline(pingLogger());
    --m_openingDepth;

    m_view.setPortText(portLabel(n));
    m_shell.setEventsTimerEnabled(timerWasEnabled);
    m_view.storeComPort(n);
}

bool LoggerConnection::pingLogger()
{
    return m_link.sendFrame(PresenceCommand);
}

void LoggerConnection::checkPresence()
{
    if (m_link.lineBusy())
        return;
    setLoggerOnline(pingLogger());
}

void LoggerConnection::pollLoggerStatus()
{
    QByteArray reply;
    if (m_link.sendLoggerCommand(StatusCommand, reply, StatusReplySize, StatusTimeoutMs, false))
        m_state.LoggerDstOffset = static_cast<uint8_t>(reply.at(DstOffsetByte));
}

void LoggerConnection::setLoggerOnline(bool online)
{
    QString series;
    if (online) {
        series = QString::fromLatin1(m_link.loggerSeries());
        series.remove(QChar(0));
    }

    m_view.setConnectionText(online ? u"ONLINE"_s : u"OFFLINE"_s);
    m_view.repaintStatusBar();
    m_view.setLoggerItemsEnabled(online);

    if (online == m_state.Online)
        return;
    m_state.Online = online;
    m_view.setGetNewEventsEnabled(online && !m_view.autoCheckEnabled());
    // Logged before the status read: a port failure during that read goes
    // offline again, and the log must show the two changes in their order.
    m_view.reportOnlineChange(online, series);
    if (online) {
        m_state.AutoCheckCount = m_state.AutoCheckTime;
        pollLoggerStatus();
        m_state.CameOnline = true;
    }
}

void LoggerConnection::checkForKVR1()
{
    refreshPortList();
    const int current = m_portNameNumber;
    if (entry(current)) {
        checkPortItem(current);
        openLoggerPort(current, false, true);
    }
    // Copies: the list must not change under the loop.
    const QList<PortEntry> ports = m_ports;
    for (qsizetype i = ports.size() - 1; i >= 0 && !m_state.Online; --i) {
        checkPortItem(ports.at(i).number);
        openLoggerPort(ports.at(i).number, false, false);
    }
}

void LoggerConnection::checkForKVR1MenuItemClick()
{
    if (m_state.Busy)
        return;
    checkForKVR1();
}

void LoggerConnection::comPortMenuItemClick(int number)
{
    // Chosen while a check waits on the line (offline on a line that never
    // falls quiet, most of the time): taken once the line is free, not lost.
    if (m_link.lineBusy()) {
        m_link.whenLineFree(&m_link, [this, number] { comPortMenuItemClick(number); });
        return;
    }
    if (m_state.Busy)
        return;
    openLoggerPort(number, false, true);
}

void LoggerConnection::flashOfflineTimerTimer()
{
    if (m_state.Online)
        return;
    m_offlineBlink = !m_offlineBlink;
    m_view.repaintStatusBar();
}

void LoggerConnection::statusBarDblClick(int x, const StatusBarGeometry::Widths &widths)
{
    if (m_state.Online || !m_portMenuEnabled)
        return;
    if (StatusBarGeometry::overConnectionPanel(x, widths))
        checkForKVR1MenuItemClick();
}

bool LoggerConnection::shouldPopupPortMenu(bool rightButton, int x,
                                           const StatusBarGeometry::Widths &widths) const
{
    return rightButton && m_portMenuEnabled && StatusBarGeometry::overPortPanel(x, widths);
}

} // namespace kvr
