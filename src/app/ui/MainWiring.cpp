#include "app/ui/MainWiring.h"

#include "access/AccessTable.h"
#include "access/ui/AccessHandlers.h"
#include "app/AppState.h"
#include "app/IniFile.h"
#include "app/ui/PanelStatusBar.h"
#include "app/ui/TMainForm.h"
#include "controllers/ui/ControllersHandlers.h"
#include "events/EventListModel.h"
#include "events/EventLog.h"
#include "events/EventLogFile.h"
#include "events/ui/DisplayHandlers.h"
#include "events/ui/SearchHandlers.h"
#include "site/ui/UsersHandlers.h"
#include "events/ui/EventHandlers.h"
#include "help/ui/TAboutBox.h"
#include "help/ui/THelpForm.h"
#include "link/LoggerConnection.h"
#include "link/LoggerLink.h"
#include "link/ui/LinkHandlers.h"
#include "site/SiteStore.h"
#include "site/UserTransfer.h"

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

MainWiring::MainWiring(TMainForm &form) : QObject(&form), m_form(form)
{
}

MainWiring::~MainWiring() = default;

MainWindowSettings MainWiring::currentWindowSettings() const
{
    MainWindowSettings w;
    // The normal-position rectangle, so a maximized or minimized window
    // keeps its restored size.
    const QRect r = m_form.normalGeometry().isValid() ? m_form.normalGeometry() : m_form.geometry();
    w.Top = r.top();
    w.Left = r.left();
    w.Width = r.width();
    w.Height = r.height();
    for (int c = 0; c < 5; ++c)
        w.ListColumns[size_t(c)] = m_form.CurrentEvents->columnWidth(c);
    w.ShowToolbar = m_form.ShowToolbarMenuItem->isChecked();
    w.AutoCheck = m_form.AutoCheckNewEventsMenuItem->isChecked();
    const Qt::WindowStates s = m_form.windowState();
    w.WindowState = (s & Qt::WindowMinimized) ? 0 : (s & Qt::WindowMaximized) ? 2 : 0;
    return w;
}

void MainWiring::FormCreate()
{
    MainContext &ctx = m_form.context();
    AppState &s = ctx.state;

    // 1. the designed geometry and column widths are the defaults of the reads
    MainWindowSettings window = currentWindowSettings();
    // 2.-3. font and caption
    s.DisplayFont = QFont(QStringLiteral("Courier New"), 8);
    m_form.setWindowTitle(SoftwareName);
    // 4.-5. the settings file
    m_ini = std::make_unique<IniFile>(s.AppDir + s.BaseName + QStringLiteral(".INI"));
    s.SettingsFile = m_ini.get();
    m_settings = std::make_unique<AppSettings>(*m_ini, s);
    m_settings->readAtCreate(window);
    m_form.setGeometry(window.Left, window.Top, window.Width, window.Height);
    for (int c = 0; c < 5; ++c)
        m_form.CurrentEvents->setColumnWidth(c, window.ListColumns[size_t(c)]);
    m_form.Toolbar->setVisible(window.ShowToolbar);
    m_form.AutoCheckNewEventsMenuItem->setChecked(window.AutoCheck);
    // 6. toolbar item, list colours and font
    m_form.ShowToolbarMenuItem->setChecked(window.ShowToolbar);
    m_form.applyListAppearance();

    m_logFile = std::make_unique<EventLogFile>(s, ctx.messages, ctx.clock);
    m_eventLog = std::make_unique<EventLog>(s, ctx.clock, *m_form.CurrentEventsModel, *m_logFile);
    m_siteStore = std::make_unique<SiteStore>(ctx.site, s, ctx.messages);
    connect(m_form.CurrentEventsModel, &QAbstractItemModel::rowsInserted, m_form.CurrentEvents,
            [this] { m_form.CurrentEvents->scrollToBottom(); });

    m_display = new DisplayHandlers(m_form, *m_settings);
    connect(m_form.ColorsMenuItem, &QAction::triggered, m_display, [this] { m_display->ColorsMenuItemClick(); });
    connect(m_form.FontMenuItem, &QAction::triggered, m_display, [this] { m_display->FontMenuItemClick(); });

    m_link = new LinkHandlers(m_form, *m_settings, *m_eventLog);
    m_events =
        new EventHandlers(m_form, *m_settings, *m_eventLog, *m_siteStore, m_link->link(), m_link->connection());
    // 8.-9. the menus that follow the automatic check
    m_events->applyAutoCheckMenus();
    MainContext &c = m_form.context();
    m_access = std::make_unique<AccessHandlers>(
        c.state, c.site, c.messages, &m_form,
        AccessHandlers::Hooks{[this](const EventStruct &e) { m_eventLog->LogSoftwareEvent(e); },
                              [this](AccessItems items) { applyAccess(items); },
                              [this] { m_link->connection().checkPresence(); },
                              [this] { m_siteStore->SaveSiteData(); }});
    applyAccess(AccessTable::loggedOut());
    auto onClick = [this](auto *sender, auto signal, auto handler) {
        connect(sender, signal, this, handler);
    };
    onClick(m_form.LogInMenuItem, &QAction::triggered, [this] { m_access->LogInMenuItemClick(); });
    onClick(m_form.LoginButton, &QToolButton::clicked, [this] { m_access->LogInMenuItemClick(); });
    onClick(m_form.LogOutMenuItem, &QAction::triggered, [this] { m_access->LogOutMenuItemClick(); });
    onClick(m_form.LogoutButton, &QToolButton::clicked, [this] { m_access->LogOutMenuItemClick(); });
    onClick(m_form.ChangeOperatorCodeMenuItem, &QAction::triggered,
            [this] { m_access->ChangeOperatorCodeMenuItemClick(); });
    onClick(m_form.OperatorsMenuItem, &QAction::triggered, [this] { m_access->OperatorsMenuItemClick(); });
    m_search = std::make_unique<SearchHandlers>(SearchHandlers::Context{
        &m_form, m_form, c.state, c.site, m_settings.get(), c.messages, c.fileDialogs, c.clock});
    onClick(m_form.AllEventsMenuItem, &QAction::triggered, [this] { m_search->AllEventsMenuItemClick(); });
    onClick(m_form.AllEventsButton, &QToolButton::clicked, [this] { m_search->AllEventsMenuItemClick(); });
    onClick(m_form.SelectedEventsMenuItem, &QAction::triggered,
            [this] { m_search->SelectedEventsMenuItemClick(); });
    onClick(m_form.SelectedEventsButton, &QToolButton::clicked, [this] { m_search->SelectedEventsMenuItemClick(); });
    m_users = std::make_unique<UsersHandlers>(
        UsersHandlers::Context{c.state, c.site, c.messages, c.fileDialogs, c.clock}, m_form, m_link->link(),
        *m_siteStore, *m_settings, &m_form, UsersHandlers::Services{});
    onClick(m_form.DisplayUsersMenuItem, &QAction::triggered, [this] { m_users->DisplayUsersMenuItemClick(); });
    onClick(m_form.UsersButton, &QToolButton::clicked, [this] { m_users->DisplayUsersMenuItemClick(); });
    onClick(m_form.GetUsersFromLoggerMenuItem, &QAction::triggered,
            [this] { m_users->GetUsersFromLoggerMenuItemClick(); });
    onClick(m_form.SendUsersToLoggerMenuItem, &QAction::triggered,
            [this] { m_users->SendUsersToLoggerMenuItemClick(); });
    ControllersHandlers::Hooks controllerHooks;
    controllerHooks.transfers.fetchAllUsers = [this] {
        MainContext &k = m_form.context();
        return UserTransfer(m_link->link(), m_form, k.messages, k.site).FetchAllLoggerUsers();
    };
    controllerHooks.transfers.sendAllUsers = [this] {
        MainContext &k = m_form.context();
        return UserTransfer(m_link->link(), m_form, k.messages, k.site).SendAllUsersToLogger();
    };
    controllerHooks.transfers.saveSiteData = [this] { m_siteStore->SaveSiteData(); };
    controllerHooks.readSendSettingsChecked = [this] { return m_settings->readSendSettingsChecked(); };
    controllerHooks.writeSendSettingsChecked = [this](bool on) { m_settings->writeSendSettingsChecked(on); };
    m_controllers = std::make_unique<ControllersHandlers>(c.state, c.site, m_link->link(), m_form, c.messages,
                                                          &m_form, controllerHooks);
    onClick(m_form.ControllersMenuItem, &QAction::triggered, [this] { m_controllers->ControllersMenuItemClick(); });
    onClick(m_form.GetSettingsFromLoggerMenuItem, &QAction::triggered,
            [this] { m_controllers->GetSettingsFromLoggerMenuItemClick(); });
    onClick(m_form.SendSettingsToLoggerMenuItem, &QAction::triggered,
            [this] { m_controllers->SendSettingsToLoggerMenuItemClick(); });
    connect(m_link, &LinkHandlers::loggerItemsEnabledChanged, this,
            [this](bool online) { m_controllers->SetLoggerOnline(online); });
    onClick(m_form.HelpContentsMenuItem, &QAction::triggered, [this] { THelpForm::showContents(&m_form); });
    onClick(m_form.HelpButton, &QToolButton::clicked, [this] { THelpForm::showContents(&m_form); });
    onClick(m_form.HelpAboutMenuItem, &QAction::triggered, [this] { TAboutBox::showAbout(&m_form); });

    // After construction: the port list builds both port menus.
    m_link->buildPortMenus();
}

void MainWiring::FormActivate()
{
    // 1. window state
    const Qt::WindowStates ws = m_form.windowState();
    const int current = (ws & Qt::WindowMinimized) ? 1 : (ws & Qt::WindowMaximized) ? 2 : 0;
    const int wanted = m_settings->readWindowState(current);
    if (wanted == 1)
        m_form.showMinimized();
    else if (wanted == 2)
        m_form.showMaximized();
    // 2. the site data, falling back to the backup
    m_siteStore->LoadAtStartup();
    // 3.-5. port number, logged-event flags, keys of older versions
    m_settings->readAtActivate();
    // 6. a stored port no longer offered gives way to the first one
    m_link->choosePortAtStartup();
    // 7. the start event
    m_eventLog->LogSoftwareEvent(EventLog::softwareEvent(SoftwareName, QStringLiteral("Start")));
    // 8. the port, opened and checked for the logger
    m_link->openAtStartup();
    // 9. the one-second timer
    m_form.GetEventsTimer->start();
}

void MainWiring::FormClose()
{
    AppState &s = m_form.context().state;
    if (s.Busy)
        return; // a transaction is running: end without the close steps
    m_form.GetEventsTimer->stop();
    m_link->closePort();
    if (m_form.LogOutMenuItem->isEnabled() && s.CurrentOperator)
        m_eventLog->LogSoftwareEvent(
            EventLog::softwareEvent(s.CurrentOperator->Name, QStringLiteral("Logged Off")));
    m_eventLog->LogSoftwareEvent(EventLog::softwareEvent(SoftwareName, QStringLiteral("Exit")));
    m_siteStore->SaveSiteData();
    m_settings->writeAtClose(currentWindowSettings());
    THelpForm::closeAll();
    s.SettingsFile = nullptr;
}

bool MainWiring::FormKeyDown(QKeyEvent *event)
{
    if (m_events->FormKeyDown(event))
        return true;
    // Enter logs in while the toolbar's log-in button is usable.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_form.LoginButton->isEnabled()) {
        m_access->LogInMenuItemClick();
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
            m_form.LogInMenuItem->setEnabled(on);
            break;
        case AccessItem::LoginButton:
            m_form.LoginButton->setEnabled(on);
            break;
        case AccessItem::LogOutMenuItem:
            m_form.LogOutMenuItem->setEnabled(on);
            break;
        case AccessItem::LogoutButton:
            m_form.LogoutButton->setEnabled(on);
            break;
        case AccessItem::PreferencesMenuItem:
            m_form.PreferencesMenuItem->menuAction()->setEnabled(on);
            break;
        case AccessItem::AllEventsButton:
            m_form.AllEventsButton->setEnabled(on);
            break;
        case AccessItem::SelectedEventsButton:
            m_form.SelectedEventsButton->setEnabled(on);
            break;
        case AccessItem::AllEventsMenuItem:
            m_form.AllEventsMenuItem->setEnabled(on);
            break;
        case AccessItem::SelectedEventsMenuItem:
            m_form.SelectedEventsMenuItem->setEnabled(on);
            break;
        case AccessItem::EventOptionsMenuItem:
            m_form.EventOptionsMenuItem->menuAction()->setEnabled(on);
            break;
        case AccessItem::ChangeOperatorCodeMenuItem:
            m_form.ChangeOperatorCodeMenuItem->setEnabled(on);
            break;
        case AccessItem::UsersMenu:
            m_form.UsersMenu->menuAction()->setEnabled(on);
            break;
        case AccessItem::UsersButton:
            m_form.UsersButton->setEnabled(on);
            break;
        case AccessItem::OperatorsMenuItem:
            m_form.OperatorsMenuItem->setEnabled(on);
            break;
        case AccessItem::SettingsMenu:
            m_form.SettingsMenu->menuAction()->setEnabled(on);
            break;
        }
    }
}

void MainWiring::toolbarShownChanged(bool shown)
{
    m_settings->writeShowToolbar(shown);
}

} // namespace kvr
