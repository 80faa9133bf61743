#include "link/ui/LinkHandlers.h"

#include "app/AppSettings.h"
#include "app/AppState.h"
#include "app/ui/PanelStatusBar.h"
#include "app/ui/TMainForm.h"
#include "events/EventLog.h"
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

LinkHandlers::LinkHandlers(TMainForm &form, AppSettings &settings, EventLog &eventLog)
    : QObject(&form), m_form(form), m_settings(settings), m_eventLog(eventLog)
{
    MainContext &ctx = form.context();
    m_link = std::make_unique<LoggerLink>(ctx.state, form, ctx.clock);
    m_scanner = std::make_unique<SerialPortScanner>([this] { return m_settings.extraPorts(); });
    m_connection = std::make_unique<LoggerConnection>(ctx.state, *m_link, *m_scanner, *this, ctx.messages, form);

    form.StatusBar->drawPanel = [this](QPainter &p, int panel, const QRect &r) { drawPanel(p, panel, r); };
    connect(form.StatusBar, &PanelStatusBar::doubleClicked, this, [this](QPoint pos) {
        m_connection->statusBarDblClick(
            pos.x(),
            {m_form.StatusBar->panelWidth(0), m_form.StatusBar->panelWidth(1), m_form.StatusBar->panelWidth(2)});
    });
    connect(form.StatusBar, &PanelStatusBar::mouseReleased, this,
            [this](Qt::MouseButton b, QPoint pos) { statusBarMouseReleased(b, pos); });
    connect(form.FlashOfflineTimer, &QTimer::timeout, this,
            [this] { m_connection->flashOfflineTimerTimer(); });
    connect(form.CheckForKVR1MenuItem, &QAction::triggered, this,
            [this] { m_connection->checkForKVR1MenuItemClick(); });
    connect(form.SetTimeMenuItem, &QAction::triggered, this, [this] { SetTimeMenuItemClick(); });
    connect(form.LoggedEventsMenuItem, &QAction::triggered, this, [this] { LoggedEventsMenuItemClick(); });
}

LinkHandlers::~LinkHandlers() = default;

void LinkHandlers::buildPortMenus()
{
    m_connection->refreshPortList();
}

void LinkHandlers::choosePortAtStartup()
{
    AppState &s = m_form.context().state;
    // A stored port that is no longer offered gives way to the first one.
    const QList<PortEntry> &ports = m_connection->ports();
    const bool known = std::any_of(ports.begin(), ports.end(),
                                   [&](const PortEntry &e) { return e.number == s.ComPortNumber; });
    if (!known)
        s.ComPortNumber = uint8_t(ports.isEmpty() ? 1 : ports.first().number);
}

void LinkHandlers::openAtStartup()
{
    m_connection->openLoggerPort(m_form.context().state.ComPortNumber, true, true);
}

void LinkHandlers::closePort()
{
    m_link->close();
}

void LinkHandlers::drawPanel(QPainter &p, int panel, const QRect &r)
{
    const QString text = m_form.StatusBar->panelText(panel);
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
        p.setPen(m_form.StatusBar->palette().color(QPalette::WindowText));
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
        break;
    case 3: {
        const QPolygon figure = StatusBarGeometry::activityFigure(r, StatusBarGeometry::activityValue(text));
        if (figure.isEmpty())
            break;
        p.setRenderHint(QPainter::Antialiasing, false);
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
    const StatusBarGeometry::Widths w{m_form.StatusBar->panelWidth(0), m_form.StatusBar->panelWidth(1),
                                      m_form.StatusBar->panelWidth(2)};
    if (m_connection->shouldPopupPortMenu(button == Qt::RightButton, pos.x(), w))
        m_form.ComPortPopupMenu->popup(m_form.StatusBar->mapToGlobal(pos));
}

void LinkHandlers::SetTimeMenuItemClick()
{
    // Clicked while a quiet transaction waits: run once the line is free.
    if (m_link->lineBusy())
        return m_link->whenLineFree(this, [this] { SetTimeMenuItemClick(); });
    MainContext &ctx = m_form.context();
    ClockTransfer transfer(ctx.state, *m_link, m_form, ctx.messages, ctx.clock,
                           [this](bool online) { m_connection->setLoggerOnline(online); });
    transfer.sendClockToLogger(
        [this, &ctx](bool sendDls) { return TConfirmTimeDateForm::ask(&m_form, ctx.clock, sendDls); });
}

void LinkHandlers::LoggedEventsMenuItemClick()
{
    if (m_link->lineBusy())
        return m_link->whenLineFree(this, [this] { LoggedEventsMenuItemClick(); });
    MainContext &ctx = m_form.context();
    LoggedEventsSelection selection(ctx.state, *m_link, m_form, ctx.messages);
    selection.loggedEventsMenuItemClick(
        [this](LoggedEventMask::Flags &flags) { return TLoggedEventsForm::ask(&m_form, flags); },
        [this] { m_settings.writeLoggedEvents(); });
}

// ---- ConnectionView ----------------------------------------------------

void LinkHandlers::setConnectionText(const QString &text)
{
    m_form.StatusBar->setPanelText(1, text);
}

void LinkHandlers::setPortText(const QString &text)
{
    m_form.StatusBar->setPanelText(2, text);
}

void LinkHandlers::repaintStatusBar()
{
    m_form.StatusBar->update();
}

void LinkHandlers::rebuildPortMenus(const QList<PortEntry> &entries, int checkedNumber)
{
    m_form.ComPortMenuItem->clear();
    m_form.ComPortPopupMenu->clear();
    delete m_menuGroup;
    delete m_popupGroup;
    m_menuGroup = new QActionGroup(this);
    m_popupGroup = new QActionGroup(this);
    for (const PortEntry &e : entries) {
        for (QMenu *menu : {static_cast<QMenu *>(m_form.ComPortMenuItem), m_form.ComPortPopupMenu}) {
            const bool popup = menu == m_form.ComPortPopupMenu;
            QAction *a = menu->addAction(e.caption);
            a->setObjectName(QStringLiteral("COM%1%2").arg(e.number).arg(
                popup ? QStringLiteral("NewPopupMenuItem") : QStringLiteral("NewMenuItem")));
            a->setStatusTip(e.hint);
            a->setCheckable(true);
            a->setData(e.number);
            a->setChecked(e.number == checkedNumber);
            (popup ? m_popupGroup : m_menuGroup)->addAction(a);
            const int n = e.number;
            connect(a, &QAction::triggered, this, [this, n] { m_connection->comPortMenuItemClick(n); });
        }
    }
}

void LinkHandlers::checkPortMenuItem(int number)
{
    for (QMenu *menu : {static_cast<QMenu *>(m_form.ComPortMenuItem), m_form.ComPortPopupMenu}) {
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
    m_form.ComPortMenuItem->menuAction()->setEnabled(enabled);
}

void LinkHandlers::setLoggerItemsEnabled(bool online)
{
    m_form.GetSettingsFromLoggerMenuItem->setEnabled(online);
    m_form.SendSettingsToLoggerMenuItem->setEnabled(online);
    m_form.GetUsersFromLoggerMenuItem->setEnabled(online);
    m_form.SendUsersToLoggerMenuItem->setEnabled(online);
    m_form.SetTimeMenuItem->setEnabled(online);
    Q_EMIT loggerItemsEnabledChanged(online);
}

void LinkHandlers::setGetNewEventsEnabled(bool enabled)
{
    m_form.GetNewEventsMenuItem->setEnabled(enabled);
    m_form.GetNewEventsButton->setEnabled(enabled);
}

bool LinkHandlers::autoCheckEnabled() const
{
    return m_form.AutoCheckNewEventsMenuItem->isChecked();
}

void LinkHandlers::logSoftwareEvent(const EventStruct &event)
{
    m_eventLog.LogSoftwareEvent(event);
}

void LinkHandlers::storeComPort(int)
{
    m_settings.writeComPort();
}

} // namespace kvr
