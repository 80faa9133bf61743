/*
 * Joins the main window to the logger link in both directions. Port choices and status-bar clicks
 * go into LoggerConnection, which gets this object as its ConnectionView to change panel texts,
 * port menus and commands. A panel text is kept by the status bar, and drawPanel() reads it back
 * when the bar paints. The clock and logged-events commands wait for a free line, then work
 * through a helper object that lives for one call. At start-up the port is chosen before it is
 * opened, as both steps share ComPortNumber in the state.
 */
#include "link/ui/LinkHandlers.h"

#include "common/AppSettings.h"
#include "common/AppState.h"
#include "common/MainView.h"
#include "common/ui/PanelStatusBar.h"
#include "link/ClockTransfer.h"
#include "link/LoggedEventsSelection.h"
#include "link/LoggerConnection.h"
#include "link/LoggerLink.h"
#include "link/SerialPortScanner.h"
#include "link/StatusBarGeometry.h"
#include "link/ui/TConfirmTimeDateForm.h"
#include "link/ui/TLoggedEventsForm.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

namespace kvr {

// The link and the scanner come first because the connection takes references to both; declared
// last of the three, it is also destroyed first. It receives this object as its view while the
// constructor still runs, when the menu group pointers are already null from their declarations.
LinkHandlers::LinkHandlers(MainContext context, MainShell &shell, MainView &view, QWidget *dialogParent,
                           PanelStatusBar &statusBar, QMenu &portMenu, QMenu &portPopupMenu,
                           AppSettings &settings)
    : m_ctx(context), m_shell(shell), m_view(view), m_dialogParent(dialogParent), m_statusBar(statusBar),
      m_portMenu(portMenu), m_portPopupMenu(portPopupMenu), m_settings(settings)
{
    m_link = std::make_unique<LoggerLink>(m_ctx.state, shell, m_ctx.clock);
    m_scanner = std::make_unique<SerialPortScanner>([this] { return m_settings.extraPorts(); });
    m_connection =
        std::make_unique<LoggerConnection>(m_ctx.state, *m_link, *m_scanner, *this, m_ctx.messages, shell);

    m_statusBar.drawPanel = [this](QPainter &p, int panel, const QRect &r) { drawPanel(p, panel, r); };
    connect(&m_statusBar, &PanelStatusBar::doubleClicked, this, [this](QPoint pos) {
        m_connection->statusBarDblClick(
            pos.x(), {m_statusBar.panelWidth(0), m_statusBar.panelWidth(1), m_statusBar.panelWidth(2)});
    });
    connect(&m_statusBar, &PanelStatusBar::mouseReleased, this,
            [this](Qt::MouseButton b, QPoint pos) { statusBarMouseReleased(b, pos); });
}

// The two signal connections end by themselves with this object, but drawPanel is a plain function
// object holding this, so it has to be cleared by hand.
LinkHandlers::~LinkHandlers()
{
    // The status bar outlives this object; it must not call back into it.
    m_statusBar.drawPanel = nullptr;
}

void LinkHandlers::CheckForKVR1MenuItemClick()
{
    m_connection->checkForKVR1MenuItemClick();
}

void LinkHandlers::FlashOfflineTimerTimer()
{
    m_connection->flashOfflineTimerTimer();
}

void LinkHandlers::buildPortMenus()
{
    m_connection->refreshPortList();
}

// Puts a number into the state for openAtStartup() to use. With ports 3 and 7 offered, a stored 5
// becomes 3; with none offered it becomes 1. The new choice is not written to the settings here.
void LinkHandlers::choosePortAtStartup()
{
    AppState &s = m_ctx.state;
    // A stored port that is no longer offered gives way to the first one.
    const QList<PortEntry> &ports = m_connection->ports();
    const bool known = std::any_of(ports.begin(), ports.end(),
                                   [&](const PortEntry &e) { return e.number == s.ComPortNumber; });
    if (!known)
        s.ComPortNumber = uint8_t(ports.isEmpty() ? 1 : ports.first().number);
}

void LinkHandlers::openAtStartup()
{
    m_connection->openLoggerPort(m_ctx.state.ComPortNumber, true, true);
}

void LinkHandlers::closePort()
{
    m_link->close();
}

void LinkHandlers::drawPanel(QPainter &p, int panel, const QRect &r)
{
    const QString text = m_statusBar.panelText(panel);
    const QSize size = p.fontMetrics().size(Qt::TextSingleLine, text);
    const QPoint at = StatusBarGeometry::centredText(r, size);
    const QRect textRect(at, size);
    switch (panel) {
    case 1:
        if (StatusBarGeometry::drawsConnectionText(text, m_connection->offlineBlink())) {
            p.setPen(StatusBarGeometry::connectionTextColour(text));
            p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
        }
        break;
    case 2:
        p.setPen(m_statusBar.palette().color(QPalette::WindowText));
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
        break;
    case 3: {
        const QPolygon figure = StatusBarGeometry::activityFigure(r, StatusBarGeometry::activityValue(text));
        if (figure.isEmpty())
            break;
        p.setRenderHint(QPainter::Antialiasing, false);
        // At k = 0 the figure has just two points and no area to fill, so it is the one-pixel pen
        // that makes the upward line visible.
        p.setPen(QPen(StatusBarGeometry::activityColour(), 1));
        p.setBrush(StatusBarGeometry::activityColour());
        p.drawPolygon(figure);
        break;
    }
    default:
        break;
    }
}

void LinkHandlers::statusBarMouseReleased(Qt::MouseButton button, QPoint pos)
{
    const StatusBarGeometry::Widths w{m_statusBar.panelWidth(0), m_statusBar.panelWidth(1),
                                      m_statusBar.panelWidth(2)};
    if (m_connection->shouldPopupPortMenu(button == Qt::RightButton, pos.x(), w))
        m_portPopupMenu.popup(m_statusBar.mapToGlobal(pos));
}

// The waiting call starts again from the top instead of going on, so the line and the online state
// are both checked at the moment it really runs.
void LinkHandlers::SetTimeMenuItemClick()
{
    // Clicked while a quiet transaction waits: run once the line is free.
    if (m_link->lineBusy())
        return m_link->whenLineFree(this, [this] { SetTimeMenuItemClick(); });
    // Offered only online: clicked before the logger went offline and run
    // after (it waited for the line), it is dropped.
    if (!m_ctx.state.Online)
        return;
    const MainContext &ctx = m_ctx;
    ClockTransfer transfer(ctx.state, *m_link, m_shell, ctx.messages, ctx.clock,
                           [this](bool online) { m_connection->setLoggerOnline(online); });
    transfer.sendClockToLogger(
        [this, &ctx](bool sendDls) { return TConfirmTimeDateForm::ask(m_dialogParent, ctx.clock, sendDls); });
}

// Unlike SetTimeMenuItemClick(), this has no online check of its own. The dialog changes the flags
// in place, and saving the settings is handed over as a separate step for the selection to call.
void LinkHandlers::LoggedEventsMenuItemClick()
{
    if (m_link->lineBusy())
        return m_link->whenLineFree(this, [this] { LoggedEventsMenuItemClick(); });
    LoggedEventsSelection selection(m_ctx.state, *m_link, m_shell, m_ctx.messages);
    selection.loggedEventsMenuItemClick(
        [this](LoggedEventMask::Flags &flags) { return TLoggedEventsForm::ask(m_dialogParent, flags); },
        [this] { m_settings.writeLoggedEvents(); });
}

// ---- ConnectionView ----------------------------------------------------

void LinkHandlers::setConnectionText(const QString &text)
{
    m_statusBar.setPanelText(1, text);
}

void LinkHandlers::setPortText(const QString &text)
{
    m_statusBar.setPanelText(2, text);
}

void LinkHandlers::repaintStatusBar()
{
    m_statusBar.update();
}

void LinkHandlers::rebuildPortMenus(const QList<PortEntry> &entries, int checkedNumber)
{
    m_portMenu.clear();
    m_portPopupMenu.clear();
    // clear() has already deleted the old actions, which the menus owned. The groups belong to
    // this object and would pile up with each rebuild; on the first call both are null, which
    // delete accepts.
    delete m_menuGroup;
    delete m_popupGroup;
    // Action groups are exclusive by default, so each menu needs its own: in a shared one, a
    // port's menu item and its popup item could not both be checked.
    m_menuGroup = new QActionGroup(this);
    m_popupGroup = new QActionGroup(this);
    for (const PortEntry &e : entries) {
        for (QMenu *menu : {&m_portMenu, &m_portPopupMenu}) {
            const bool popup = menu == &m_portPopupMenu;
            QAction *a = menu->addAction(e.caption);
            a->setObjectName(QStringLiteral("COM%1%2").arg(e.number).arg(
                popup ? QStringLiteral("NewPopupMenuItem") : QStringLiteral("NewMenuItem")));
            a->setStatusTip(e.hint);
            a->setCheckable(true);
            // checkPortMenuItem() finds the item again by this number.
            a->setData(e.number);
            // Setting the mark does not emit triggered, so filling the menus does not count as
            // choosing a port. If no entry has checkedNumber, no item is marked.
            a->setChecked(e.number == checkedNumber);
            (popup ? m_popupGroup : m_menuGroup)->addAction(a);
            const int n = e.number;
            connect(a, &QAction::triggered, this, [this, n] { m_connection->comPortMenuItemClick(n); });
        }
    }
}

void LinkHandlers::checkPortMenuItem(int number)
{
    for (QMenu *menu : {&m_portMenu, &m_portPopupMenu}) {
        for (QAction *a : menu->actions()) {
            if (a->data().toInt() == number) {
                const QSignalBlocker block(a);
                a->setChecked(true);
            }
        }
    }
}

void LinkHandlers::setPortMenuEnabled(bool enabled)
{
    m_view.setCommandEnabled(MainCommand::ComPort, enabled);
}

// GetNewEvents is not in this list because setGetNewEventsEnabled() switches it separately. The
// signal comes last, so its receivers find the window's own commands already switched.
void LinkHandlers::setLoggerItemsEnabled(bool online)
{
    for (MainCommand c :
         {MainCommand::GetSettingsFromLogger, MainCommand::SendSettingsToLogger,
          MainCommand::GetUsersFromLogger, MainCommand::SendUsersToLogger, MainCommand::SetTime})
        m_view.setCommandEnabled(c, online);
    Q_EMIT loggerItemsEnabledChanged(online);
}

void LinkHandlers::setGetNewEventsEnabled(bool enabled)
{
    m_view.setCommandEnabled(MainCommand::GetNewEvents, enabled);
}

bool LinkHandlers::autoCheckEnabled() const
{
    return m_view.commandChecked(MainCommand::AutoCheckNewEvents);
}

void LinkHandlers::reportOnlineChange(bool online, const QString &loggerSeries)
{
    Q_EMIT onlineChanged(online, loggerSeries);
}

// The number is ignored: writeComPort() takes no argument, so what gets stored does not come from
// this parameter.
void LinkHandlers::storeComPort(int)
{
    m_settings.writeComPort();
}

} // namespace kvr
