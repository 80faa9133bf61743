#include "link/LoggerConnection.h"

#include "app/AppState.h"
#include "app/MainShell.h"
#include "app/MessageService.h"
#include "events/EventStruct.h"
#include "link/ConnectionView.h"
#include "link/LoggerLink.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

const QByteArray PresenceCommand("\x01\x70", 2);
const QByteArray StatusCommand("\x01\x40", 2);
constexpr int StatusReplySize = 15;
constexpr int StatusTimeoutMs = 500;
constexpr int DstOffsetByte = 12;

} // namespace

LoggerConnection::LoggerConnection(AppState &state, LoggerLink &link, PortScanner &scanner,
                                   ConnectionView &view, MessageService &messages, MainShell &shell)
    : state_(state), link_(link), scanner_(scanner), view_(view), messages_(messages), shell_(shell)
{
    link_.setPortFailureHandler([this] { onPortFailure(); });
}

LoggerConnection::~LoggerConnection()
{
    link_.setPortFailureHandler({});
}

bool LoggerConnection::isPortOpen() const
{
    return link_.isOpen();
}

bool LoggerConnection::isOnline() const
{
    return state_.Online;
}

const PortEntry *LoggerConnection::entry(int n) const
{
    const auto it =
        std::find_if(ports_.cbegin(), ports_.cend(), [n](const PortEntry &e) { return e.number == n; });
    return it == ports_.cend() ? nullptr : &*it;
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
    if (openingDepth_ == 0)
        rescanDue_ = true;
    setLoggerOnline(false);
}

bool LoggerConnection::refreshPortList()
{
    const QList<PortEntry> found = scanner_.scan();
    QString signature;
    for (const PortEntry &e : found)
        signature += e.location + u'_';
    if (signature == signature_ && !rescanDue_)
        return false;
    signature_ = signature;
    rescanDue_ = false;

    ports_ = found;
    portMenuEnabled_ = false;
    view_.setPortMenuEnabled(false);
    // The item checked before the rebuild stays checked if it is still there.
    if (!entry(checkedNumber_))
        checkedNumber_ = 0;
    view_.rebuildPortMenus(ports_, checkedNumber_);
    if (!ports_.isEmpty()) {
        portMenuEnabled_ = true;
        view_.setPortMenuEnabled(true);
    }
    return true;
}

void LoggerConnection::checkPortItem(int n)
{
    if (entry(n))
        checkedNumber_ = n;
    view_.checkPortMenuItem(n);
}

void LoggerConnection::openLoggerPort(int n, bool forced, bool reportErrors)
{
    if (ports_.isEmpty()) {
        portMenuEnabled_ = false;
        view_.setPortMenuEnabled(false);
        return;
    }
    // Choosing the port in use does nothing; a port that was closed after a
    // failure is opened again.
    if (!forced && n == state_.ComPortNumber && link_.isOpen())
        return;

    // Put the timer back as it was, not simply on: the timer's own tick
    // comes here and must not be re-entered while it waits for the logger.
    const bool timerWasEnabled = shell_.eventsTimerEnabled();
    shell_.setEventsTimerEnabled(false);
    link_.close();
    checkPortItem(n);

    state_.ComPortNumber = static_cast<uint8_t>(n);
    portNameNumber_ = n;
    const PortEntry *port = entry(n);
    bool failed = port == nullptr;
    ++openingDepth_;
    if (!failed) {
        link_.setPortName(port->location);
        failed = !link_.open() || !link_.drainInput();
    }
    if (failed) {
        setLoggerOnline(false);
        if (reportErrors)
            messages_.error(u"Communications Error"_s, u"Unable to open "_s + portLabel(n) + u'.');
    }
    setLoggerOnline(pingLogger());
    --openingDepth_;

    view_.setPortText(portLabel(n));
    shell_.setEventsTimerEnabled(timerWasEnabled);
    view_.storeComPort(n);
}

bool LoggerConnection::pingLogger()
{
    return link_.sendFrame(PresenceCommand);
}

void LoggerConnection::pollLoggerStatus()
{
    QByteArray reply;
    if (link_.sendLoggerCommand(StatusCommand, reply, StatusReplySize, StatusTimeoutMs, false))
        state_.LoggerDstOffset = static_cast<uint8_t>(reply.at(DstOffsetByte));
}

void LoggerConnection::setLoggerOnline(bool online)
{
    EventStruct event;
    event.Kind = SoftwareEventKind;
    event.EventText = u"KVR1"_s;
    if (online) {
        QString series = QString::fromLatin1(link_.loggerSeries());
        series.remove(QChar(0));
        event.EventText += u" series "_s + series;
        event.ActionText = u"Online"_s;
    } else {
        event.ActionText = u"Offline"_s;
    }

    view_.setConnectionText(online ? u"ONLINE"_s : u"OFFLINE"_s);
    view_.repaintStatusBar();
    view_.setLoggerItemsEnabled(online);

    if (online == state_.Online)
        return;
    state_.Online = online;
    view_.setGetNewEventsEnabled(online && !view_.autoCheckEnabled());
    // Logged before the status read: a port failure during that read goes
    // offline again, and the log must show the two changes in their order.
    view_.logSoftwareEvent(event);
    if (online) {
        state_.AutoCheckCount = state_.AutoCheckTime;
        pollLoggerStatus();
        state_.CameOnline = true;
    }
}

void LoggerConnection::checkForKVR1()
{
    refreshPortList();
    const int current = portNameNumber_;
    if (entry(current)) {
        checkPortItem(current);
        openLoggerPort(current, false, true);
    }
    // Copies: the list must not change under the loop.
    const QList<PortEntry> ports = ports_;
    for (qsizetype i = ports.size() - 1; i >= 0 && !state_.Online; --i) {
        checkPortItem(ports.at(i).number);
        openLoggerPort(ports.at(i).number, false, false);
    }
}

void LoggerConnection::checkForKVR1MenuItemClick()
{
    if (state_.Busy)
        return;
    checkForKVR1();
}

void LoggerConnection::comPortMenuItemClick(int number)
{
    if (state_.Busy)
        return;
    openLoggerPort(number, false, true);
}

void LoggerConnection::flashOfflineTimerTimer()
{
    if (state_.Online)
        return;
    offlineBlink_ = !offlineBlink_;
    view_.repaintStatusBar();
}

void LoggerConnection::statusBarDblClick(int x, const StatusBarGeometry::Widths &widths)
{
    if (state_.Online || !portMenuEnabled_)
        return;
    if (StatusBarGeometry::overConnectionPanel(x, widths))
        checkForKVR1MenuItemClick();
}

bool LoggerConnection::shouldPopupPortMenu(bool rightButton, int x,
                                           const StatusBarGeometry::Widths &widths) const
{
    return rightButton && portMenuEnabled_ && StatusBarGeometry::overPortPanel(x, widths);
}

} // namespace kvr
