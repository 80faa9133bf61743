#include "app/ui/MainWiring.h"

#include "access/AccessTable.h"
#include "access/ui/AccessHandlers.h"
#include "alarms/ui/AlarmHandlers.h"
#include "app/ui/TMainForm.h"
#include "collection/CollectedSummary.h"
#include "collection/EventLog.h"
#include "collection/EventLogFile.h"
#include "collection/ui/CollectedNotice.h"
#include "collection/ui/EventHandlers.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/LoggerTime.h"
#include "common/ui/PanelStatusBar.h"
#include "controllers/ControllerErrorReport.h"
#include "controllers/ui/ControllersHandlers.h"
#include "controllers/ui/TDisplayControllersForm.h"
#include "events/EventListModel.h"
#include "events/ui/DisplayHandlers.h"
#include "help/ui/TAboutBox.h"
#include "help/ui/THelpForm.h"
#include "history/FoundEventsModel.h"
#include "history/ui/EventsPrinting.h"
#include "history/ui/SearchHandlers.h"
#include "history/ui/TEventsListForm.h"
#include "link/LoggerConnection.h"
#include "link/LoggerLink.h"
#include "link/ui/LinkHandlers.h"
#include "printing/ListPrintout.h"
#include "printing/ui/ListPrinting.h"
#include "printing/ui/QtPrintTarget.h"
#include "reports/ui/ReportsHandlers.h"
#include "site/SiteData.h"
#include "site/SiteStore.h"
#include "site/UserTransfer.h"
#include "site/ui/UsersHandlers.h"
#include "site/ui/UsersPrintout.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <algorithm>
#include <array>

namespace kvr {

namespace {
const QString SoftwareName = QStringLiteral("Calvex Event Logger Software");
}

MainWiring::MainWiring(TMainForm &form) : m_form(form)
{
}

MainWiring::~MainWiring()
{
    // The handlers that go after the alarms may still log an event.
    if (m_eventLog)
        m_eventLog->setFiledObserver({});
    TDisplayControllersForm::doorRolesWindow = nullptr;
}

PrintTarget &MainWiring::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QtPrintTarget>();
    return *m_printer;
}

QMargins MainWiring::frameMargins() const
{
    // Known once the window is on screen; before that the frame counts as none.
    const QWindow *window = m_form.windowHandle();
    return window ? window->frameMargins() : QMargins();
}

MainWindowSettings MainWiring::currentWindowSettings() const
{
    MainWindowSettings w;
    // The outer rectangle of the normal-state window, so a maximized or
    // minimized window keeps its restored size. A maximized window may have
    // lost its frame: the one seen around the normal window counts.
    const Qt::WindowStates s = m_form.windowState();
    const bool normal = !(s & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    const QRect client = m_form.normalGeometry().isValid() ? m_form.normalGeometry() : m_form.geometry();
    const QRect r =
        client.marginsAdded(normal || m_normalMargins.isNull() ? frameMargins() : m_normalMargins);
    w.Top = r.top();
    w.Left = r.left();
    w.Width = r.width();
    w.Height = r.height();
    for (int c = 0; c < 5; ++c)
        w.ListColumns[size_t(c)] = m_form.CurrentEvents->columnWidth(c);
    w.ShowToolbar = m_form.ShowToolbarMenuItem->isChecked();
    w.AutoCheck = m_form.AutoCheckNewEventsMenuItem->isChecked();
    w.WindowState = (s & Qt::WindowMinimized) ? 0 : (s & Qt::WindowMaximized) ? 2 : 0;
    return w;
}

void MainWiring::placeWindow()
{
    const QMargins margins = frameMargins();
    if (!(m_form.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        m_normalMargins = margins;
    if (m_frameFromFile) {
        m_form.setGeometry(m_frame.marginsRemoved(margins));
        return;
    }
    // The designed client area, its frame centred on the screen but never
    // above or left of it.
    QRect frame(QPoint(), m_form.size().grownBy(margins));
    if (const QScreen *screen = m_form.screen()) {
        const QRect available = screen->availableGeometry();
        frame.moveCenter(available.center());
        frame.moveTopLeft(
            QPoint(std::max(frame.left(), available.left()), std::max(frame.top(), available.top())));
    }
    m_form.move(frame.topLeft());
}

void MainWiring::FormCreate()
{
    MainContext &ctx = m_form.context();
    AppState &s = ctx.state;

    // 1. the designed geometry and column widths are the defaults of the reads
    MainWindowSettings stored = currentWindowSettings();
    const QString mainSection = QStringLiteral("Main");
    // 2.-3. font and caption
    s.DisplayFont = QFont(QStringLiteral("Courier New"), 8);
    m_form.setWindowTitle(SoftwareName);
    // 4.-5. the settings file
    m_ini = std::make_unique<IniFile>(s.AppDir + s.BaseName + QStringLiteral(".INI"));
    s.SettingsFile = m_ini.get();
    m_settings = std::make_unique<AppSettings>(*m_ini, s);
    m_frameFromFile = false;
    for (const char *key : {"Top", "Left", "Width", "Height"})
        m_frameFromFile = m_frameFromFile || m_ini->keyExists(mainSection, QString::fromLatin1(key));
    m_settings->readAtCreate(stored);
    // Top, Left, Width and Height are the outer rectangle; the frame is known
    // only once the window is on screen, so the first activation places the
    // window again.
    m_frame = QRect(stored.Left, stored.Top, stored.Width, stored.Height);
    placeWindow();
    for (int c = 0; c < 5; ++c)
        m_form.CurrentEvents->setColumnWidth(c, stored.ListColumns[size_t(c)]);
    m_form.Toolbar->setVisible(stored.ShowToolbar);
    m_form.AutoCheckNewEventsMenuItem->setChecked(stored.AutoCheck);
    // 6. toolbar item, list colours and font
    m_form.ShowToolbarMenuItem->setChecked(stored.ShowToolbar);
    m_form.applyListAppearance();

    m_logFile = std::make_unique<EventLogFile>(s, ctx.messages, ctx.clock);
    m_eventLog = std::make_unique<EventLog>(s, ctx.clock, *m_form.CurrentEventsModel, *m_logFile);
    m_siteStore = std::make_unique<SiteStore>(ctx.site, s, ctx.messages);
    connect(m_form.CurrentEventsModel, &QAbstractItemModel::rowsInserted, m_form.CurrentEvents,
            [this] { m_form.CurrentEvents->scrollToBottom(); });

    TMainForm &f = m_form;
    m_display = std::make_unique<DisplayHandlers>(ctx.state, f, &f, *m_settings);
    m_link = std::make_unique<LinkHandlers>(ctx, f, f, &f, *f.StatusBar, *f.ComPortMenuItem,
                                            *f.ComPortPopupMenu, *m_settings);
    connect(m_link.get(), &LinkHandlers::onlineChanged, this, [this](bool online, const QString &series) {
        m_eventLog->LogSoftwareEvent(EventLog::connectionEvent(online, series));
    });
    m_events = std::make_unique<EventHandlers>(ctx, f, f, &f, *m_settings, *m_eventLog, *m_siteStore,
                                               m_link->link(), m_link->connection());
    // 8.-9. the menus that follow the automatic check
    m_events->applyAutoCheckMenus();
    m_access = std::make_unique<AccessHandlers>(
        ctx.state, ctx.site, ctx.messages, &f,
        AccessHandlers::Hooks{[this](const EventStruct &e) { m_eventLog->LogSoftwareEvent(e); },
                              [this](AccessItems items) { applyAccess(items); },
                              [this] { m_link->connection().checkPresence(); },
                              [this] { m_siteStore->SaveSiteData(); }});
    applyAccess(AccessTable::loggedOut());
    // The alarms hear every event once it is in its day file, and the line.
    AlarmHandlers::Hooks alarmHooks;
    alarmHooks.operatorName = [this] {
        const AppState &st = m_form.context().state;
        return st.CurrentOperator ? st.CurrentOperator->Name : QString();
    };
    alarmHooks.printList = [this](const ListPrintout &list, QWidget *window) {
        MainContext &mc = m_form.context();
        ListPrinting printing(mc.state, *m_settings, mc.messages, printer());
        if (printing.askOptions(window, QStringLiteral("Print Alarms"), false))
            (void)printing.printList(window, QStringLiteral("Alarms"), list);
    };
    alarmHooks.showHelp = [](QWidget *window) { THelpForm::showTopic(QStringLiteral("Alarms.htm"), window); };
    m_alarms = std::make_unique<AlarmHandlers>(
        AlarmHandlers::Context{ctx.state, ctx.messages, ctx.fileDialogs, ctx.clock, *m_ini, &f}, alarmHooks);
    m_eventLog->setFiledObserver([this](const EventStruct &e) { m_alarms->monitor().eventFiled(e); });
    m_alarms->monitor().setEventTime([this](const EventStruct &e) {
        MainContext &mc = m_form.context();
        return LoggerTime::toDateTime(e.Time, mc.clock.zone(), mc.state.LoggerDstOffset);
    });
    connect(m_link.get(), &LinkHandlers::onlineChanged, this, [this](bool online, const QString &) {
        m_alarms->monitor().connectionChanged(online, m_form.context().clock.now());
    });
    connect(m_alarms.get(), &AlarmHandlers::unacknowledgedChanged, this,
            [this](int n) { showAlarmCount(n); });
    showAlarmCount(m_alarms->unacknowledgedCount());
    // The windows of the users, the controllers and the stored events.
    m_search = std::make_unique<SearchHandlers>(SearchHandlers::Context{
        &f, f, ctx.state, ctx.site, m_settings.get(), ctx.messages, ctx.fileDialogs, ctx.clock});
    // The events window prints its rows under the period just searched.
    m_search->setPrintEventsHook([this](TEventsListForm &window, const FoundEventsModel &rows) {
        MainContext &mc = m_form.context();
        ListPrinting printing(mc.state, *m_settings, mc.messages, printer());
        (void)EventsPrinting::print(printing, &window, rows, mc.state.SearchFrom, mc.state.SearchTo);
    });
    m_search->setPrinterSetupHook([this](QWidget *window) {
        MainContext &mc = m_form.context();
        ListPrinting(mc.state, *m_settings, mc.messages, printer()).printerSetup(window);
    });
    UsersHandlers::Services userServices;
    userServices.printUsers = [this](const UsersModel &model, QWidget *usersWindow) {
        MainContext &mc = m_form.context();
        ListPrinting printing(mc.state, *m_settings, mc.messages, printer());
        (void)UsersPrintout::print(printing, model, usersWindow, mc.clock.now().toTimeZone(mc.clock.zone()));
    };
    userServices.printerSetup = [this](QWidget *window) {
        MainContext &mc = m_form.context();
        ListPrinting(mc.state, *m_settings, mc.messages, printer()).printerSetup(window);
    };
    userServices.reportControllerErrors = [this](int index, const QByteArray &reply) {
        MainContext &mc = m_form.context();
        return ReportControllerErrors(mc.messages, mc.site, index, reply);
    };
    m_users = std::make_unique<UsersHandlers>(
        UsersHandlers::Context{ctx.state, ctx.site, ctx.messages, ctx.fileDialogs, ctx.clock}, f,
        m_link->link(), *m_siteStore, *m_settings, &f, userServices);
    ControllersHandlers::Hooks controllerHooks;
    controllerHooks.transfers.reportControllerErrors = [this](int slot, const QByteArray &reply) {
        MainContext &mc = m_form.context();
        return ReportControllerErrors(mc.messages, mc.site, slot, reply);
    };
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
    m_controllers = std::make_unique<ControllersHandlers>(ctx.state, ctx.site, m_link->link(), f,
                                                          ctx.messages, &f, controllerHooks);
    connect(m_link.get(), &LinkHandlers::loggerItemsEnabledChanged, this,
            [this](bool online) { m_controllers->SetLoggerOnline(online); });
    // The reports read the log files through the search (its splash, the
    // events timer off) and hear new events from the live list.
    m_reports = std::make_unique<ReportsHandlers>(
        ReportsHandlers::Context{&f, ctx.state, ctx.site, *m_settings, ctx.messages, ctx.fileDialogs,
                                 ctx.clock, [this]() -> PrintTarget & { return printer(); },
                                 f.CurrentEventsModel},
        [this](const SearchRequest &request) { return m_search->SearchEvents(request); });
    TDisplayControllersForm::doorRolesWindow = [this](QWidget *window) {
        (void)m_reports->editDoorRoles(window);
    };
    connectCommands();

    // After construction: the port list builds both port menus.
    m_link->buildPortMenus();
}

// Every command's action is connected here, once: its menu item and its
// toolbar button are the same action. The connections end with this object,
// which goes before the window's widgets.
void MainWiring::connectCommands()
{
    auto onCommand = [this](MainCommand command, auto handler) {
        connect(m_form.commandAction(command), &QAction::triggered, this, handler);
    };
    // A command that talks to the logger, or opens a window that does, waits
    // for the line: clicked while a background exchange waits, it runs once
    // that exchange has ended instead of being refused. Should the logger go
    // offline (or the operator log out) meanwhile, its item is no longer
    // offered and the click is dropped.
    auto onLoggerCommand = [this, onCommand](MainCommand command, auto handler) {
        onCommand(command, [this, command, handler] {
            m_link->link().whenLineFree(&m_form, [this, command, handler] {
                if (m_form.commandAction(command)->isEnabled())
                    handler();
            });
        });
    };
    onLoggerCommand(MainCommand::LogIn, [this] { m_access->LogInMenuItemClick(); });
    onCommand(MainCommand::LogOut, [this] { m_access->LogOutMenuItemClick(); });
    onCommand(MainCommand::ChangeOperatorCode, [this] { m_access->ChangeOperatorCodeMenuItemClick(); });
    onCommand(MainCommand::Operators, [this] { m_access->OperatorsMenuItemClick(); });
    onLoggerCommand(MainCommand::CheckForKVR1, [this] { m_link->CheckForKVR1MenuItemClick(); });
    onLoggerCommand(MainCommand::SetTime, [this] { m_link->SetTimeMenuItemClick(); });
    onLoggerCommand(MainCommand::LoggedEvents, [this] { m_link->LoggedEventsMenuItemClick(); });
    onCommand(MainCommand::Colors, [this] { m_display->ColorsMenuItemClick(); });
    onCommand(MainCommand::Font, [this] { m_display->FontMenuItemClick(); });
    onLoggerCommand(MainCommand::GetNewEvents, [this] { m_events->GetNewEventsMenuItemClick(); });
    onCommand(MainCommand::AutoCheckNewEvents, [this] { m_events->AutoCheckNewEventsMenuItemClick(); });
    onCommand(MainCommand::SetAutoCheckTime, [this] { m_events->SetAutoCheckTimeMenuItemClick(); });
    onCommand(MainCommand::AllEvents, [this] { m_search->AllEventsMenuItemClick(); });
    onCommand(MainCommand::SelectedEvents, [this] { m_search->SelectedEventsMenuItemClick(); });
    onLoggerCommand(MainCommand::DisplayUsers, [this] { m_users->DisplayUsersMenuItemClick(); });
    onLoggerCommand(MainCommand::GetUsersFromLogger, [this] { m_users->GetUsersFromLoggerMenuItemClick(); });
    onLoggerCommand(MainCommand::SendUsersToLogger, [this] { m_users->SendUsersToLoggerMenuItemClick(); });
    onLoggerCommand(MainCommand::Controllers, [this] { m_controllers->ControllersMenuItemClick(); });
    onCommand(MainCommand::DoorRoles, [this] { m_reports->DoorRolesMenuItemClick(); });
    onCommand(MainCommand::OnSiteNow, [this] { m_reports->OnSiteNowMenuItemClick(); });
    onCommand(MainCommand::Attendance, [this] { m_reports->AttendanceMenuItemClick(); });
    onLoggerCommand(MainCommand::GetSettingsFromLogger,
                    [this] { m_controllers->GetSettingsFromLoggerMenuItemClick(); });
    onLoggerCommand(MainCommand::SendSettingsToLogger,
                    [this] { m_controllers->SendSettingsToLoggerMenuItemClick(); });
    onCommand(MainCommand::Alarms, [this] { m_alarms->AlarmsMenuItemClick(); });
    onCommand(MainCommand::AlarmSettings, [this] { m_alarms->AlarmSettingsMenuItemClick(); });
    onCommand(MainCommand::HelpContents, [this] { THelpForm::showContents(&m_form); });
    onCommand(MainCommand::HelpAbout,
              [this] { TAboutBox::showAbout(&m_form, m_form.context().state.AppDir); });

    connect(m_form.GetEventsTimer, &QTimer::timeout, this, [this] { m_events->GetEventsTimerTimer(); });
    // After the tick: the offline minutes, the held events, the mail retries.
    connect(m_form.GetEventsTimer, &QTimer::timeout, this, [this] {
        AlarmMonitor &alarms = m_alarms->monitor();
        alarms.heldEventsChanged(m_eventLog->pending().heldCount());
        alarms.tick(m_form.context().clock.now());
    });
    connect(m_form.FlashOfflineTimer, &QTimer::timeout, this, [this] { m_link->FlashOfflineTimerTimer(); });
}

void MainWiring::FormActivate()
{
    // 1. the rectangle, now that the frame is known, then the window state
    placeWindow();
    const Qt::WindowStates ws = m_form.windowState();
    const int current = (ws & Qt::WindowMinimized) ? 1 : (ws & Qt::WindowMaximized) ? 2 : 0;
    const int wanted = m_settings->readWindowState(current);
    if (wanted == 1)
        m_form.showMinimized();
    else if (wanted == 2)
        m_form.showMaximized();
    // 2. the site data, falling back to the backup
    // The defaults are in place when neither file could be read, and the
    // operator has been told: the program goes on with them.
    [[maybe_unused]] const bool loaded = m_siteStore->LoadAtStartup();
    // 3.-5. port number, logged-event flags, keys of older versions
    m_settings->readAtActivate();
    // 6. a stored port no longer offered gives way to the first one
    m_link->choosePortAtStartup();
    // 7. the start event
    m_eventLog->LogSoftwareEvent(EventLog::softwareEvent(SoftwareName, QStringLiteral("Start")));
    // 8. the port, opened and checked for the logger
    m_link->openAtStartup();
    if (!m_form.context().state.Online)
        m_alarms->monitor().connectionChanged(false, m_form.context().clock.now());
    // 9. the one-second timer
    m_form.GetEventsTimer->start();
    // What the unattended collector filed while no window was open, told once.
    tellCollected();
}

void MainWiring::tellCollected()
{
    const QString folder = m_form.context().state.AppDir;
    const CollectedSummary collected = CollectedSummary::read(folder);
    if (collected.isEmpty())
        return;
    (void)CollectedSummary::clear(folder);
    const QDateTime from = collected.from, to = collected.to;
    CollectedNotice::show(&m_form, collected, [this, from, to] {
        // The events window needs an operator who may see the events.
        if (!m_form.commandEnabled(MainCommand::AllEvents))
            m_access->LogInMenuItemClick();
        if (m_form.commandEnabled(MainCommand::AllEvents))
            m_search->ShowPeriod(from, to.addSecs(60));
    });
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
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        m_form.commandEnabled(MainCommand::LogIn)) {
        m_access->LogInMenuItemClick();
        return true;
    }
    return false;
}

void MainWiring::applyAccess(AccessItems items)
{
    // A button and its menu item name one command: it is usable when either
    // item is granted.
    std::array<bool, MainCommandCount> on{};
    for (AccessItem item : AccessTable::allItems)
        on[static_cast<size_t>(AccessTable::command(item))] |= items.testFlag(item);
    for (AccessItem item : AccessTable::allItems) {
        const MainCommand command = AccessTable::command(item);
        m_form.setCommandEnabled(command, on[static_cast<size_t>(command)]);
    }
}

void MainWiring::showAlarmCount(int count)
{
    m_form.AlarmCountLabel->setText(count == 1 ? QStringLiteral("1 alarm")
                                               : QStringLiteral("%1 alarms").arg(count));
    m_form.AlarmCountLabel->setToolTip(QStringLiteral("Alarms not yet acknowledged (Events > Alarms...)"));
    m_form.AlarmCountLabel->setVisible(count > 0);
}

void MainWiring::toolbarShownChanged(bool shown)
{
    m_settings->writeShowToolbar(shown);
}

} // namespace kvr
