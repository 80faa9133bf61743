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
    : QObject(&form), form_(form), settings_(settings), eventLog_(eventLog)
{
    MainContext &ctx = form.context();
    link_ = std::make_unique<LoggerLink>(ctx.state, form, ctx.clock);
    scanner_ = std::make_unique<SerialPortScanner>([this] { return settings_.extraPorts(); });
    connection_ = std::make_unique<LoggerConnection>(ctx.state, *link_, *scanner_, *this, ctx.messages, form);

    form.StatusBar->drawPanel = [this](QPainter &p, int panel, const QRect &r) { drawPanel(p, panel, r); };
    connect(form.StatusBar, &PanelStatusBar::doubleClicked, this, [this](QPoint pos) {
        connection_->statusBarDblClick(
            pos.x(),
            {form_.StatusBar->panelWidth(0), form_.StatusBar->panelWidth(1), form_.StatusBar->panelWidth(2)});
    });
    connect(form.StatusBar, &PanelStatusBar::mouseReleased, this,
            [this](Qt::MouseButton b, QPoint pos) { statusBarMouseReleased(b, pos); });
    connect(form.FlashOfflineTimer, &QTimer::timeout, this,
            [this] { connection_->flashOfflineTimerTimer(); });
    connect(form.CheckForKVR1MenuItem, &QAction::triggered, this,
            [this] { connection_->checkForKVR1MenuItemClick(); });
    connect(form.SetTimeMenuItem, &QAction::triggered, this, [this] { SetTimeMenuItemClick(); });
    connect(form.LoggedEventsMenuItem, &QAction::triggered, this, [this] { LoggedEventsMenuItemClick(); });
}

LinkHandlers::~LinkHandlers() = default;

void LinkHandlers::buildPortMenus()
{
    connection_->refreshPortList();
}

void LinkHandlers::choosePortAtStartup()
{
    AppState &s = form_.context().state;
    // A stored port that is no longer offered gives way to the first one.
    const QList<PortEntry> &ports = connection_->ports();
    const bool known = std::any_of(ports.begin(), ports.end(),
                                   [&](const PortEntry &e) { return e.number == s.ComPortNumber; });
    if (!known)
        s.ComPortNumber = uint8_t(ports.isEmpty() ? 1 : ports.first().number);
}

void LinkHandlers::openAtStartup()
{
    connection_->openLoggerPort(form_.context().state.ComPortNumber, true, true);
}

void LinkHandlers::closePort()
{
    link_->close();
}

void LinkHandlers::drawPanel(QPainter &p, int panel, const QRect &r)
{
    const QString text = form_.StatusBar->panelText(panel);
    const QSize size = p.fontMetrics().size(Qt::TextSingleLine, text);
    const QPoint at = StatusBarGeometry::centredText(r, size);
    const QRect textRect(at, size);
    switch (panel) {
    case 1:
        if (StatusBarGeometry::drawsConnectionText(text, connection_->offlineBlink())) {
            p.setPen(StatusBarGeometry::connectionTextColour(text));
            p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
        }
        break;
    case 2:
        p.setPen(form_.StatusBar->palette().color(QPalette::WindowText));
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
    const StatusBarGeometry::Widths w{form_.StatusBar->panelWidth(0), form_.StatusBar->panelWidth(1),
                                      form_.StatusBar->panelWidth(2)};
    if (connection_->shouldPopupPortMenu(button == Qt::RightButton, pos.x(), w))
        form_.ComPortPopupMenu->popup(form_.StatusBar->mapToGlobal(pos));
}

void LinkHandlers::SetTimeMenuItemClick()
{
    MainContext &ctx = form_.context();
    ClockTransfer transfer(ctx.state, *link_, form_, ctx.messages, ctx.clock,
                           [this](bool online) { connection_->setLoggerOnline(online); });
    transfer.sendClockToLogger(
        [this, &ctx](bool sendDls) { return TConfirmTimeDateForm::ask(&form_, ctx.clock, sendDls); });
}

void LinkHandlers::LoggedEventsMenuItemClick()
{
    MainContext &ctx = form_.context();
    LoggedEventsSelection selection(ctx.state, *link_, form_, ctx.messages);
    selection.loggedEventsMenuItemClick(
        [this](LoggedEventMask::Flags &flags) { return TLoggedEventsForm::ask(&form_, flags); },
        [this] { settings_.writeLoggedEvents(); });
}

// ---- ConnectionView ----------------------------------------------------

void LinkHandlers::setConnectionText(const QString &text)
{
    form_.StatusBar->setPanelText(1, text);
}

void LinkHandlers::setPortText(const QString &text)
{
    form_.StatusBar->setPanelText(2, text);
}

void LinkHandlers::repaintStatusBar()
{
    form_.StatusBar->update();
}

void LinkHandlers::rebuildPortMenus(const QList<PortEntry> &entries, int checkedNumber)
{
    form_.ComPortMenuItem->clear();
    form_.ComPortPopupMenu->clear();
    delete menuGroup_;
    delete popupGroup_;
    menuGroup_ = new QActionGroup(this);
    popupGroup_ = new QActionGroup(this);
    for (const PortEntry &e : entries) {
        for (QMenu *menu : {static_cast<QMenu *>(form_.ComPortMenuItem), form_.ComPortPopupMenu}) {
            const bool popup = menu == form_.ComPortPopupMenu;
            QAction *a = menu->addAction(e.caption);
            a->setObjectName(QStringLiteral("COM%1%2").arg(e.number).arg(
                popup ? QStringLiteral("NewPopupMenuItem") : QStringLiteral("NewMenuItem")));
            a->setStatusTip(e.hint);
            a->setCheckable(true);
            a->setData(e.number);
            a->setChecked(e.number == checkedNumber);
            (popup ? popupGroup_ : menuGroup_)->addAction(a);
            const int n = e.number;
            connect(a, &QAction::triggered, this, [this, n] { connection_->comPortMenuItemClick(n); });
        }
    }
}

void LinkHandlers::checkPortMenuItem(int number)
{
    for (QMenu *menu : {static_cast<QMenu *>(form_.ComPortMenuItem), form_.ComPortPopupMenu}) {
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
    form_.ComPortMenuItem->menuAction()->setEnabled(enabled);
}

void LinkHandlers::setLoggerItemsEnabled(bool online)
{
    form_.GetSettingsFromLoggerMenuItem->setEnabled(online);
    form_.SendSettingsToLoggerMenuItem->setEnabled(online);
    form_.GetUsersFromLoggerMenuItem->setEnabled(online);
    form_.SendUsersToLoggerMenuItem->setEnabled(online);
    form_.SetTimeMenuItem->setEnabled(online);
}

void LinkHandlers::setGetNewEventsEnabled(bool enabled)
{
    form_.GetNewEventsMenuItem->setEnabled(enabled);
    form_.GetNewEventsButton->setEnabled(enabled);
}

bool LinkHandlers::autoCheckEnabled() const
{
    return form_.AutoCheckNewEventsMenuItem->isChecked();
}

void LinkHandlers::logSoftwareEvent(const EventStruct &event)
{
    eventLog_.LogSoftwareEvent(event);
}

void LinkHandlers::storeComPort(int)
{
    settings_.writeComPort();
}

} // namespace kvr
