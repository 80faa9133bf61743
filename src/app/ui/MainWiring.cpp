#include "app/ui/MainWiring.h"

#include "access/AccessTable.h"
#include "access/ui/AccessHandlers.h"
#include "app/AppState.h"
#include "app/IniFile.h"
#include "app/ui/PanelStatusBar.h"
#include "app/ui/TMainForm.h"
#include "events/EventListModel.h"
#include "events/EventLog.h"
#include "events/EventLogFile.h"
#include "events/ui/DisplayHandlers.h"
#include "events/ui/EventHandlers.h"
#include "help/ui/TAboutBox.h"
#include "help/ui/THelpForm.h"
#include "link/LoggerConnection.h"
#include "link/ui/LinkHandlers.h"
#include "site/SiteStore.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace kvr {

namespace {
const QString SoftwareName = QStringLiteral("Calvex Event Logger Software");
}

MainWiring::MainWiring(TMainForm &form) : QObject(&form), form_(form)
{
}

MainWiring::~MainWiring() = default;

MainWindowSettings MainWiring::currentWindowSettings() const
{
    MainWindowSettings w;
    // The normal-position rectangle, so a maximized or minimized window
    // keeps its restored size.
    const QRect r = form_.normalGeometry().isValid() ? form_.normalGeometry() : form_.geometry();
    w.Top = r.top();
    w.Left = r.left();
    w.Width = r.width();
    w.Height = r.height();
    for (int c = 0; c < 5; ++c)
        w.ListColumns[size_t(c)] = form_.CurrentEvents->columnWidth(c);
    w.ShowToolbar = form_.ShowToolbarMenuItem->isChecked();
    w.AutoCheck = form_.AutoCheckNewEventsMenuItem->isChecked();
    const Qt::WindowStates s = form_.windowState();
    w.WindowState = (s & Qt::WindowMinimized) ? 0 : (s & Qt::WindowMaximized) ? 2 : 0;
    return w;
}

void MainWiring::FormCreate()
{
    MainContext &ctx = form_.context();
    AppState &s = ctx.state;

    // 1. the designed geometry and column widths are the defaults of the reads
    MainWindowSettings window = currentWindowSettings();
    // 2.-3. font and caption
    s.DisplayFont = QFont(QStringLiteral("Courier New"), 8);
    form_.setWindowTitle(SoftwareName);
    // 4.-5. the settings file
    ini_ = std::make_unique<IniFile>(s.AppDir + s.BaseName + QStringLiteral(".INI"));
    s.SettingsFile = ini_.get();
    settings_ = std::make_unique<AppSettings>(*ini_, s);
    settings_->readAtCreate(window);
    form_.setGeometry(window.Left, window.Top, window.Width, window.Height);
    for (int c = 0; c < 5; ++c)
        form_.CurrentEvents->setColumnWidth(c, window.ListColumns[size_t(c)]);
    form_.Toolbar->setVisible(window.ShowToolbar);
    form_.AutoCheckNewEventsMenuItem->setChecked(window.AutoCheck);
    // 6. toolbar item, list colours and font
    form_.ShowToolbarMenuItem->setChecked(window.ShowToolbar);
    form_.applyListAppearance();

    logFile_ = std::make_unique<EventLogFile>(s, ctx.messages, ctx.clock);
    eventLog_ = std::make_unique<EventLog>(s, ctx.clock, *form_.CurrentEventsModel, *logFile_);
    siteStore_ = std::make_unique<SiteStore>(ctx.site, s, ctx.messages);
    connect(form_.CurrentEventsModel, &QAbstractItemModel::rowsInserted, form_.CurrentEvents,
            [this] { form_.CurrentEvents->scrollToBottom(); });

    display_ = new DisplayHandlers(form_, *settings_);
    connect(form_.ColorsMenuItem, &QAction::triggered, display_, [this] { display_->ColorsMenuItemClick(); });
    connect(form_.FontMenuItem, &QAction::triggered, display_, [this] { display_->FontMenuItemClick(); });

    link_ = new LinkHandlers(form_, *settings_, *eventLog_);
    events_ =
        new EventHandlers(form_, *settings_, *eventLog_, *siteStore_, link_->link(), link_->connection());
    // 8.-9. the menus that follow the automatic check
    events_->applyAutoCheckMenus();
    MainContext &c = form_.context();
    access_ = std::make_unique<AccessHandlers>(
        c.state, c.site, c.messages, &form_,
        AccessHandlers::Hooks{[this](const EventStruct &e) { eventLog_->LogSoftwareEvent(e); },
                              [this](AccessItems items) { applyAccess(items); },
                              [this] {
                                  LoggerConnection &conn = link_->connection();
                                  conn.setLoggerOnline(conn.pingLogger());
                              },
                              [this] { siteStore_->SaveSiteData(); }});
    applyAccess(AccessTable::loggedOut());
    auto onClick = [this](auto *sender, auto signal, auto handler) {
        connect(sender, signal, this, handler);
    };
    onClick(form_.LogInMenuItem, &QAction::triggered, [this] { access_->LogInMenuItemClick(); });
    onClick(form_.LoginButton, &QToolButton::clicked, [this] { access_->LogInMenuItemClick(); });
    onClick(form_.LogOutMenuItem, &QAction::triggered, [this] { access_->LogOutMenuItemClick(); });
    onClick(form_.LogoutButton, &QToolButton::clicked, [this] { access_->LogOutMenuItemClick(); });
    onClick(form_.ChangeOperatorCodeMenuItem, &QAction::triggered,
            [this] { access_->ChangeOperatorCodeMenuItemClick(); });
    onClick(form_.OperatorsMenuItem, &QAction::triggered, [this] { access_->OperatorsMenuItemClick(); });
    onClick(form_.HelpContentsMenuItem, &QAction::triggered, [this] { THelpForm::showContents(&form_); });
    onClick(form_.HelpButton, &QToolButton::clicked, [this] { THelpForm::showContents(&form_); });
    onClick(form_.HelpAboutMenuItem, &QAction::triggered, [this] { TAboutBox::showAbout(&form_); });

    // After construction: the port list builds both port menus.
    link_->buildPortMenus();
}

void MainWiring::FormActivate()
{
    // 1. window state
    const Qt::WindowStates ws = form_.windowState();
    const int current = (ws & Qt::WindowMinimized) ? 1 : (ws & Qt::WindowMaximized) ? 2 : 0;
    const int wanted = settings_->readWindowState(current);
    if (wanted == 1)
        form_.showMinimized();
    else if (wanted == 2)
        form_.showMaximized();
    // 2. the site data, falling back to the backup
    siteStore_->LoadAtStartup();
    // 3.-5. port number, logged-event flags, keys of older versions
    settings_->readAtActivate();
    // 6. a stored port no longer offered gives way to the first one
    link_->choosePortAtStartup();
    // 7. the start event
    eventLog_->LogSoftwareEvent(EventLog::softwareEvent(SoftwareName, QStringLiteral("Start")));
    // 8. the port, opened and checked for the logger
    link_->openAtStartup();
    // 9. the one-second timer
    form_.GetEventsTimer->start();
}

void MainWiring::FormClose()
{
    AppState &s = form_.context().state;
    if (s.Busy)
        return; // a transaction is running: end without the close steps
    form_.GetEventsTimer->stop();
    link_->closePort();
    if (form_.LogOutMenuItem->isEnabled() && s.CurrentOperator)
        eventLog_->LogSoftwareEvent(
            EventLog::softwareEvent(s.CurrentOperator->Name, QStringLiteral("Logged Off")));
    eventLog_->LogSoftwareEvent(EventLog::softwareEvent(SoftwareName, QStringLiteral("Exit")));
    siteStore_->SaveSiteData();
    settings_->writeAtClose(currentWindowSettings());
    THelpForm::closeAll();
    s.SettingsFile = nullptr;
}

bool MainWiring::FormKeyDown(QKeyEvent *event)
{
    if (events_->FormKeyDown(event))
        return true;
    // Enter logs in while the toolbar's log-in button is usable.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && form_.LoginButton->isEnabled()) {
        access_->LogInMenuItemClick();
        return true;
    }
    return false;
}

void MainWiring::applyAccess(AccessItems items)
{
    for (AccessItem item : AccessTable::allItems) {
        const bool on = items.testFlag(item);
        switch (item) {
        case AccessItem::LogInMenuItem:
            form_.LogInMenuItem->setEnabled(on);
            break;
        case AccessItem::LoginButton:
            form_.LoginButton->setEnabled(on);
            break;
        case AccessItem::LogOutMenuItem:
            form_.LogOutMenuItem->setEnabled(on);
            break;
        case AccessItem::LogoutButton:
            form_.LogoutButton->setEnabled(on);
            break;
        case AccessItem::PreferencesMenuItem:
            form_.PreferencesMenuItem->menuAction()->setEnabled(on);
            break;
        case AccessItem::AllEventsButton:
            form_.AllEventsButton->setEnabled(on);
            break;
        case AccessItem::SelectedEventsButton:
            form_.SelectedEventsButton->setEnabled(on);
            break;
        case AccessItem::AllEventsMenuItem:
            form_.AllEventsMenuItem->setEnabled(on);
            break;
        case AccessItem::SelectedEventsMenuItem:
            form_.SelectedEventsMenuItem->setEnabled(on);
            break;
        case AccessItem::EventOptionsMenuItem:
            form_.EventOptionsMenuItem->menuAction()->setEnabled(on);
            break;
        case AccessItem::ChangeOperatorCodeMenuItem:
            form_.ChangeOperatorCodeMenuItem->setEnabled(on);
            break;
        case AccessItem::UsersMenu:
            form_.UsersMenu->menuAction()->setEnabled(on);
            break;
        case AccessItem::UsersButton:
            form_.UsersButton->setEnabled(on);
            break;
        case AccessItem::OperatorsMenuItem:
            form_.OperatorsMenuItem->setEnabled(on);
            break;
        case AccessItem::SettingsMenu:
            form_.SettingsMenu->menuAction()->setEnabled(on);
            break;
        }
    }
}

void MainWiring::toolbarShownChanged(bool shown)
{
    settings_->writeShowToolbar(shown);
}

} // namespace kvr
