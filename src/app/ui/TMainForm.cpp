/*
 * Builds the main window (menus, toolbar, event list and bottom status row) and lets the handlers
 * work it through commands and panel texts. Menu entries are filed in m_commands under their
 * MainCommand, so callers can switch, tick or rename one without knowing its widget, and a toolbar
 * button shares its menu item's action. The constructor builds the widgets, then creates
 * MainWiring and runs FormCreate; the first show queues FormActivate and the first close runs
 * FormClose. Around long work, beginBusy and endBusy switch the cursor, toolbar and top menus
 * together.
 */
#include "app/ui/TMainForm.h"

#include "app/ui/MainWiring.h"
#include "common/AppState.h"
#include "common/ColourRef.h"
#include "common/ui/PanelStatusBar.h"
#include "events/EventListModel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvr {

namespace {

const QString AppTitle = QStringLiteral("Calvex Event Logger Software");

} // namespace

// Creates the action at the end of the menu and files it under its command, which is how
// commandAction finds it later; filing a second action under the same command would replace the
// first. The hint becomes the status tip, which event() shows in panel 0.
QAction *TMainForm::addItem(MainCommand command, QMenu *menu, const char *name, const QString &caption,
                            const QString &hint, bool enabled)
{
    auto *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setStatusTip(hint);
    a->setEnabled(enabled);
    m_commands[static_cast<size_t>(command)] = a;
    return a;
}

// A submenu is switched through its menuAction, so that action is what goes into m_commands.
// Disabling it greys the entry but leaves the items inside with their own enabled states. A null
// parent puts the menu on the menu bar.
QMenu *TMainForm::addSubmenu(MainCommand command, QMenu *parent, const char *name, const QString &caption,
                             const QString &hint, bool enabled)
{
    auto *m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    // The menu and its action carry the same object name, so a lookup by name has to give the type
    // as well.
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setStatusTip(hint);
    m->menuAction()->setEnabled(enabled);
    m_commands[static_cast<size_t>(command)] = m->menuAction();
    return m;
}

TMainForm::TMainForm(MainContext context, QWidget *parent) : QMainWindow(parent), m_ctx(context)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(AppTitle);
    setMinimumSize(300, 200);
    // The menus come first because buildToolbar makes its buttons from the actions that buildMenus
    // creates; in the other order it would use pointers not yet set.
    buildMenus();
    buildToolbar();
    buildCentre();
    // The designed client area: 1028 x 568 below the menu bar, toolbar and
    // status bar included.
    resize(1028, 568 + menuBar()->sizeHint().height());

    // Only configured here, with a one-second interval; setEventsTimerEnabled starts and stops it.
    // FlashOfflineTimer, by contrast, starts at the end of the constructor.
    GetEventsTimer = new QTimer(this);
    GetEventsTimer->setObjectName(QStringLiteral("GetEventsTimer"));
    GetEventsTimer->setInterval(1000);
    FlashOfflineTimer = new QTimer(this);
    FlashOfflineTimer->setObjectName(QStringLiteral("FlashOfflineTimer"));
    FlashOfflineTimer->setInterval(500);

    // Qt emits triggered for a user's choice but not for setChecked, so setCommandChecked on
    // ShowToolbar moves the tick alone and neither shows nor hides the toolbar.
    connect(ShowToolbarMenuItem, &QAction::triggered, this, [this] { ShowToolbarMenuItemClick(); });
    // Exit goes through close(), so closeEvent runs FormClose for it just as for the window's own
    // close button.
    connect(ExitMenuItem, &QAction::triggered, this, [this] { close(); });

    // FormCreate and the port list happen here, in the order of construction.
    m_wiring = std::make_unique<MainWiring>(*this);
    // A separate call after the assignment, so that form methods which go through m_wiring find it
    // set even if they are reached while FormCreate is still running.
    m_wiring->FormCreate();
    FlashOfflineTimer->start();
}

// Defaulted here, where MainWiring is a complete type, as the unique_ptr member requires. Members
// are destroyed before the QWidget base deletes its children, so the handlers go while the widgets
// still exist.
TMainForm::~TMainForm() = default;

// The enabled flags describe the state before anyone has logged in. Items made with false stay off
// until setCommandEnabled turns them on, while Log In, Check For KVR1, Get New Events, Exit and
// the Help items work from the start. Inside a disabled submenu the items are left on: enabling
// Preferences alone makes Show Toolbar, Font and Colors reachable.
void TMainForm::buildMenus()
{
    auto *bar = menuBar();
    FileMenu = bar->addMenu(QStringLiteral("&File"));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    LogInMenuItem = addItem(MainCommand::LogIn, FileMenu, "LogInMenuItem", QStringLiteral("&Log In"),
                            QStringLiteral("Log in"));
    LogOutMenuItem = addItem(MainCommand::LogOut, FileMenu, "LogOutMenuItem", QStringLiteral("&Log Out"),
                             QStringLiteral("Log out"), false);
    CheckForKVR1MenuItem = addItem(MainCommand::CheckForKVR1, FileMenu, "CheckForKVR1MenuItem",
                                   QStringLiteral("&Check For KVR1"),
                                   QStringLiteral("Checks for a connected Calvex Event Logger"));
    CheckForKVR1MenuItem->setShortcut(QKeySequence(Qt::Key_F5));
    ChangeOperatorCodeMenuItem = addItem(
        MainCommand::ChangeOperatorCode, FileMenu, "ChangeOperatorCodeMenuItem",
        QStringLiteral("Change &Operator Code"), QStringLiteral("Change Operator Log in code"), false);
    OperatorsMenuItem = addItem(MainCommand::Operators, FileMenu, "OperatorsMenuItem",
                                QStringLiteral("Edit &Operators"), QStringLiteral("Edit Operators"), false);
    PreferencesMenuItem =
        addSubmenu(MainCommand::Preferences, FileMenu, "PreferencesMenuItem", QStringLiteral("&Preferences"),
                   QStringLiteral("Set Preferences"), false);
    ShowToolbarMenuItem =
        addItem(MainCommand::ShowToolbar, PreferencesMenuItem, "ShowToolbarMenuItem",
                QStringLiteral("&Show Toolbar"), QStringLiteral("Shows or hides the toolbar"));
    ShowToolbarMenuItem->setCheckable(true);
    // Ticked at the start to match the toolbar, which buildToolbar does not hide. The signal is
    // connected later in the constructor, so nothing reacts to this.
    ShowToolbarMenuItem->setChecked(true);
    FontMenuItem = addItem(MainCommand::Font, PreferencesMenuItem, "FontMenuItem", QStringLiteral("&Font"),
                           QStringLiteral("Select Display Font"));
    ColorsMenuItem = addItem(MainCommand::Colors, PreferencesMenuItem, "ColorsMenuItem",
                             QStringLiteral("&Colors"), QStringLiteral("Select Display Colors"));
    FileMenu->addSeparator();
    ExitMenuItem = addItem(MainCommand::Exit, FileMenu, "ExitMenuItem", QStringLiteral("E&xit"),
                           QStringLiteral("Exit the Calvex Event Logger software"));
    ExitMenuItem->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

    EventsMenu = bar->addMenu(QStringLiteral("&Events"));
    EventsMenu->setObjectName(QStringLiteral("EventsMenu"));
    AllEventsMenuItem = addItem(MainCommand::AllEvents, EventsMenu, "AllEventsMenuItem",
                                QStringLiteral("&All Events"), QStringLiteral("Display Events"), false);
    SelectedEventsMenuItem =
        addItem(MainCommand::SelectedEvents, EventsMenu, "SelectedEventsMenuItem",
                QStringLiteral("&Selected Events"), QStringLiteral("Display Selected Events"), false);
    AlarmsMenuItem = addItem(MainCommand::Alarms, EventsMenu, "AlarmsMenuItem", QStringLiteral("A&larms..."),
                             QStringLiteral("Display and acknowledge alarms"), false);
    GetNewEventsMenuItem = addItem(MainCommand::GetNewEvents, EventsMenu, "GetNewEventsMenuItem",
                                   QStringLiteral("&Get New Events"),
                                   QStringLiteral("Gets the latest events from the Calvex Event Logger"));
    GetNewEventsMenuItem->setShortcut(QKeySequence(Qt::Key_F9));
    EventsMenu->addSeparator();
    ReportsMenuItem =
        addSubmenu(MainCommand::Reports, EventsMenu, "ReportsMenuItem", QStringLiteral("&Reports"),
                   QStringLiteral("Who is on site, and attendance"), false);
    OnSiteNowMenuItem =
        addItem(MainCommand::OnSiteNow, ReportsMenuItem, "OnSiteNowMenuItem", QStringLiteral("On &Site Now"),
                QStringLiteral("Everyone who came in by an entry door today and has not left"));
    AttendanceMenuItem =
        addItem(MainCommand::Attendance, ReportsMenuItem, "AttendanceMenuItem", QStringLiteral("&Attendance"),
                QStringLiteral("First and last access per user and day"));
    EventOptionsMenuItem = addSubmenu(MainCommand::EventOptions, EventsMenu, "EventOptionsMenuItem",
                                      QStringLiteral("&Options"), QString(), false);
    AutoCheckNewEventsMenuItem =
        addItem(MainCommand::AutoCheckNewEvents, EventOptionsMenuItem, "AutoCheckNewEventsMenuItem",
                QStringLiteral("&Automatically Check for New Events"), QString());
    AutoCheckNewEventsMenuItem->setCheckable(true);
    AutoCheckNewEventsMenuItem->setChecked(true);
    SetAutoCheckTimeMenuItem =
        addItem(MainCommand::SetAutoCheckTime, EventOptionsMenuItem, "SetAutoCheckTimeMenuItem",
                QStringLiteral("&Set Auto Check Time"), QString());

    SettingsMenu = bar->addMenu(QStringLiteral("&Settings"));
    SettingsMenu->setObjectName(QStringLiteral("SettingsMenu"));
    // Only the menu title is switched off; the items below are created enabled, so this one action
    // opens or closes the way to them all. The menu is made without addSubmenu, hence the entry in
    // m_commands by hand.
    SettingsMenu->menuAction()->setEnabled(false);
    m_commands[static_cast<size_t>(MainCommand::SettingsMenu)] = SettingsMenu->menuAction();
    ControllersMenuItem = addItem(MainCommand::Controllers, SettingsMenu, "ControllersMenuItem",
                                  QStringLiteral("&Controllers"), QStringLiteral("Controller Settings"));
    DoorRolesMenuItem =
        addItem(MainCommand::DoorRoles, SettingsMenu, "DoorRolesMenuItem", QStringLiteral("&Door Roles"),
                QStringLiteral("Mark the doors as entry or exit for the reports"));
    // In a caption a single & marks the access key and && shows one real ampersand, so this reads
    // "Transfer Time & Date to KVR1" with T as the key.
    SetTimeMenuItem = addItem(MainCommand::SetTime, SettingsMenu, "SetTimeMenuItem",
                              QStringLiteral("&Transfer Time && Date to KVR1"),
                              QStringLiteral("Set the time on KVR1 to the computer's time"));
    LoggedEventsMenuItem =
        addItem(MainCommand::LoggedEvents, SettingsMenu, "LoggedEventsMenuItem",
                QStringLiteral("Select &Events to be Logged"), QStringLiteral("Select Events to log"));
    ComPortMenuItem =
        addSubmenu(MainCommand::ComPort, SettingsMenu, "ComPortMenuItem", QStringLiteral("Com &Port"),
                   QStringLiteral("Select Serial Communications port to use"), true);
    SettingsMenu->addSeparator();
    GetSettingsFromLoggerMenuItem =
        addItem(MainCommand::GetSettingsFromLogger, SettingsMenu, "GetSettingsFromLoggerMenuItem",
                QStringLiteral("&Get from KVR1"), QStringLiteral("Get Settings from Calvex Event Logger"));
    SendSettingsToLoggerMenuItem =
        addItem(MainCommand::SendSettingsToLogger, SettingsMenu, "SendSettingsToLoggerMenuItem",
                QStringLiteral("&Send to KVR1"), QStringLiteral("Send Settings to Calvex Event Logger"));
    SettingsMenu->addSeparator();
    AlarmSettingsMenuItem = addItem(
        MainCommand::AlarmSettings, SettingsMenu, "AlarmSettingsMenuItem", QStringLiteral("&Alarms..."),
        QStringLiteral("Choose which events raise alarms and what an alarm does"));

    UsersMenu = bar->addMenu(QStringLiteral("&Users"));
    UsersMenu->setObjectName(QStringLiteral("UsersMenu"));
    UsersMenu->menuAction()->setEnabled(false);
    m_commands[static_cast<size_t>(MainCommand::UsersMenu)] = UsersMenu->menuAction();
    DisplayUsersMenuItem = addItem(MainCommand::DisplayUsers, UsersMenu, "DisplayUsersMenuItem",
                                   QStringLiteral("&Display"), QStringLiteral("Display Users"));
    UsersMenu->addSeparator();
    GetUsersFromLoggerMenuItem =
        addItem(MainCommand::GetUsersFromLogger, UsersMenu, "GetUsersFromLoggerMenuItem",
                QStringLiteral("&Get from KVR1"), QStringLiteral("Get users from Calvex Event Logger"));
    SendUsersToLoggerMenuItem =
        addItem(MainCommand::SendUsersToLogger, UsersMenu, "SendUsersToLoggerMenuItem",
                QStringLiteral("&Send to KVR1"), QStringLiteral("Send users to Calvex Event Logger"));

    HelpMenu = bar->addMenu(QStringLiteral("&Help"));
    HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
    HelpContentsMenuItem = addItem(MainCommand::HelpContents, HelpMenu, "HelpContentsMenuItem",
                                   QStringLiteral("&Contents"), QString());
    HelpContentsMenuItem->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    HelpContentsMenuItem->setShortcut(QKeySequence(Qt::Key_F1));
    HelpMenu->addSeparator();
    HelpAboutMenuItem =
        addItem(MainCommand::HelpAbout, HelpMenu, "HelpAboutMenuItem", QStringLiteral("&About..."),
                QStringLiteral("Display Program information, version number and copyright"));

    // Created empty and with the form as parent, attached to no menu and filed under no command.
    ComPortPopupMenu = new QMenu(this);
    ComPortPopupMenu->setObjectName(QStringLiteral("ComPortPopupMenu"));
}

void TMainForm::buildToolbar()
{
    Toolbar = new QToolBar(this);
    Toolbar->setObjectName(QStringLiteral("Toolbar"));
    Toolbar->setMovable(false);
    Toolbar->setFloatable(false);
    Toolbar->setFixedHeight(34);
    Toolbar->setIconSize(QSize(20, 20));
    Toolbar->toggleViewAction()->setEnabled(false); // shown or hidden only through the menu
    addToolBar(Qt::TopToolBarArea, Toolbar);
    // A button is the toolbar's face of its menu item's action: one enabled
    // state, one handler. The menu hint stays the status tip; the button's
    // own hint is the tool tip.
    auto button = [this](QAction *action, const char *name, QStyle::StandardPixmap icon,
                         const QString &hint) {
        // An action that has no icon gets one for the toolbar only, hidden in the menu.
        // HelpContentsMenuItem already got its icon in buildMenus, so it skips this block and goes
        // on showing the icon in the Help menu too.
        if (action->icon().isNull()) {
            action->setIcon(style()->standardIcon(icon));
            action->setIconVisibleInMenu(false);
        }
        action->setToolTip(hint);
        Toolbar->addAction(action);
        // The button exists only once addAction has run. QToolBar makes a QToolButton for a plain
        // action, which is what the cast relies on.
        auto *b = qobject_cast<QToolButton *>(Toolbar->widgetForAction(action));
        Q_ASSERT(b);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoRaise(true);
        b->setFixedSize(28, 28);
        return b;
    };
    LoginButton = button(LogInMenuItem, "LoginButton", QStyle::SP_DialogOkButton, QStringLiteral("Log In"));
    LogoutButton =
        button(LogOutMenuItem, "LogoutButton", QStyle::SP_DialogCloseButton, QStringLiteral("Log Out"));
    Toolbar->addSeparator();
    GetNewEventsButton = button(GetNewEventsMenuItem, "GetNewEventsButton", QStyle::SP_BrowserReload,
                                QStringLiteral("Gets the latest events from the KVR1"));
    Toolbar->addSeparator();
    AllEventsButton = button(AllEventsMenuItem, "AllEventsButton", QStyle::SP_FileDialogDetailedView,
                             QStringLiteral("Display Events"));
    SelectedEventsButton =
        button(SelectedEventsMenuItem, "SelectedEventsButton", QStyle::SP_FileDialogContentsView,
               QStringLiteral("Display Selected Events"));
    // The button follows DisplayUsersMenuItem itself. MainCommand::UsersMenu switches only the
    // menu title, so the item needs its own setCommandEnabled call to change the button.
    UsersButton =
        button(DisplayUsersMenuItem, "UsersButton", QStyle::SP_DirHomeIcon, QStringLiteral("Display Users"));
    Toolbar->addSeparator();
    HelpButton =
        button(HelpContentsMenuItem, "HelpButton", QStyle::SP_DialogHelpButton, QStringLiteral("Help"));
}

void TMainForm::buildCentre()
{
    CurrentEventsModel = new EventListModel(m_ctx.state, this);
    CurrentEventsModel->setRowLimit(200);
    CurrentEvents = new QTableView(this);
    CurrentEvents->setObjectName(QStringLiteral("CurrentEvents"));
    CurrentEvents->setModel(CurrentEventsModel);
    CurrentEvents->setSelectionBehavior(QAbstractItemView::SelectRows);
    CurrentEvents->setSelectionMode(QAbstractItemView::SingleSelection);
    CurrentEvents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CurrentEvents->setFrameShape(QFrame::NoFrame);
    // Neither a click nor Tab gives the list the keyboard focus, so the table does not swallow
    // keys that keyPressEvent should offer to FormKeyDown.
    CurrentEvents->setFocusPolicy(Qt::NoFocus);
    CurrentEvents->setShowGrid(false);
    CurrentEvents->setWordWrap(false);
    CurrentEvents->setSortingEnabled(false);
    CurrentEvents->verticalHeader()->hide();
    CurrentEvents->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    CurrentEvents->horizontalHeader()->setHighlightSections(false);
    // One width per column, 1010 in total, which fits the designed client width of 1028. The loop
    // bound must match the array, and the model must be set before this, since a header without a
    // model has no sections to size.
    const int widths[] = {150, 300, 200, 60, 300};
    for (int c = 0; c < 5; ++c)
        CurrentEvents->setColumnWidth(c, widths[c]);
    // The list and our own four-panel status bar share the client area, so
    // the bar is exactly as wide as the window (panel 0 takes the rest).
    StatusBar = new PanelStatusBar(this);
    // Panel 1 starts with this text. Panel 0 takes the hints and status texts, and panel 3 the
    // activity text.
    StatusBar->setPanelText(1, QStringLiteral("OFFLINE"));
    AlarmCountLabel = new QLabel(this);
    AlarmCountLabel->setObjectName(QStringLiteral("AlarmCountLabel"));
    AlarmCountLabel->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: #c00000; padding: 0 6px; }"));
    // A hidden widget takes no room in the layout, so StatusBar spans the full width until the
    // label is shown, then gives up just the label's width. Hiding it explicitly also keeps it
    // hidden when the window itself is shown.
    AlarmCountLabel->hide();
    auto *client = new QWidget(this);
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CurrentEvents, 1);
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    bottom->addWidget(StatusBar, 1);
    bottom->addWidget(AlarmCountLabel);
    layout->addLayout(bottom);
    // The layouts have already moved the list, the bar and the label from the form to client; this
    // call hands client to the form, so all of them are deleted with it.
    setCentralWidget(client);
}

// Copies the colours and font from the shared state into the list. Nothing here watches that
// state, so this must be called again after Colours or DisplayFont changes.
void TMainForm::applyListAppearance()
{
    QPalette pal = CurrentEvents->palette();
    const uint32_t bg = m_ctx.state.Colours[BackgroundColour];
    pal.setColor(QPalette::Base, colourFromRef(bg));
    pal.setColor(QPalette::Window, colourFromRef(bg));
    pal.setColor(QPalette::Text, colourFromRef(m_ctx.state.Colours[MainTextColour]));
    CurrentEvents->setPalette(pal);
    CurrentEvents->setFont(m_ctx.state.DisplayFont);
    // The row height follows the font: a font 16 pixels high gives rows of 20.
    CurrentEvents->verticalHeader()->setDefaultSectionSize(QFontMetrics(m_ctx.state.DisplayFont).height() +
                                                           4);
    CurrentEventsModel->refreshAppearance();
    // The rows are painted on the viewport, so that is the widget to update.
    CurrentEvents->viewport()->update();
}

// ---- busy state --------------------------------------------------------

bool TMainForm::hourglassShown() const
{
    // Looks at the top of the application's cursor stack, so a wait cursor pushed by other code
    // counts as well. A null pointer means no override is set.
    const QCursor *c = QGuiApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}

// Pushes one wait cursor and counts it in m_busyDepth, so that endBusy knows whether there is one
// of ours to take off. Disabling the toolbar as a whole leaves the enabled states of its actions
// untouched, so they still answer commandEnabled correctly.
void TMainForm::beginBusy()
{
    ++m_busyDepth;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    Toolbar->setEnabled(false);
    DisableMainMenus();
}

void TMainForm::endBusy(bool restoreDefaultCursor)
{
    Toolbar->setEnabled(true);
    RestoreMainMenus();
    // With the count at 0 there is no cursor of ours on the stack, so none is popped that belongs
    // to someone else.
    if (m_busyDepth > 0) {
        --m_busyDepth;
        QGuiApplication::restoreOverrideCursor();
    }
    // Empties the whole stack, including cursors pushed elsewhere. With a depth of 1 and two
    // cursors on the stack, the step above pops one and this loop the other. The count is zeroed
    // to match, or a later endBusy would pop a cursor that beginBusy never pushed.
    if (restoreDefaultCursor) {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        m_busyDepth = 0;
    }
}

// Saves each top menu's enabled state by position before switching it off. Before log-in, Settings
// and Users are already off, so the tags become true, true, false, false, true and
// RestoreMainMenus brings back exactly that. A change made to one of these menus between the two
// calls does not last, as the restore writes over it.
void TMainForm::DisableMainMenus()
{
    const std::array<QMenu *, 5> menus{FileMenu, EventsMenu, SettingsMenu, UsersMenu, HelpMenu};
    for (size_t i = 0; i < menus.size(); ++i) {
        m_topMenuTags[i] = menus[i]->menuAction()->isEnabled();
        menus[i]->menuAction()->setEnabled(false);
    }
}

void TMainForm::RestoreMainMenus()
{
    // Must list the same menus in the same order as DisableMainMenus, since the saved states are
    // matched by index alone.
    const std::array<QMenu *, 5> menus{FileMenu, EventsMenu, SettingsMenu, UsersMenu, HelpMenu};
    for (size_t i = 0; i < menus.size(); ++i)
        menus[i]->menuAction()->setEnabled(m_topMenuTags[i]);
}

// ---- status texts ------------------------------------------------------

void TMainForm::setStatusText(const QString &text)
{
    // Leaves m_hint alone, so restoreHintText can bring the last hint back. The repaint draws at
    // once, which lets the text appear even when the caller goes on working without returning to
    // the event loop.
    StatusBar->setPanelText(0, text);
    StatusBar->repaint();
}

void TMainForm::restoreHintText()
{
    StatusBar->setPanelText(0, m_hint);
}

QString TMainForm::activityText() const
{
    return StatusBar->panelText(3);
}

void TMainForm::setActivityText(const QString &text)
{
    StatusBar->setPanelText(3, text);
}

// Timers, paints and user input that are waiting run inside this call, so a caller must expect
// handlers to have changed state by the time it returns.
void TMainForm::processEvents()
{
    QCoreApplication::processEvents();
}

bool TMainForm::eventsTimerEnabled() const
{
    return GetEventsTimer->isActive();
}

void TMainForm::setEventsTimerEnabled(bool enabled)
{
    // A running timer is left alone because start() would begin its interval anew: with a call
    // every 800 ms, a 1000 ms timer restarted each time would never fire.
    if (enabled && !GetEventsTimer->isActive())
        GetEventsTimer->start();
    else if (!enabled)
        GetEventsTimer->stop();
}

// ---- MainView ----------------------------------------------------------

QAction *TMainForm::commandAction(MainCommand command) const
{
    // The command must have been filed by buildMenus. The methods below use the returned pointer
    // without testing it.
    return m_commands[static_cast<size_t>(command)];
}

bool TMainForm::commandEnabled(MainCommand command) const
{
    return commandAction(command)->isEnabled();
}

void TMainForm::setCommandEnabled(MainCommand command, bool enabled)
{
    // The action is shared, so a menu item and its toolbar button change together.
    commandAction(command)->setEnabled(enabled);
}

bool TMainForm::commandChecked(MainCommand command) const
{
    return commandAction(command)->isChecked();
}

void TMainForm::setCommandChecked(MainCommand command, bool checked)
{
    commandAction(command)->setChecked(checked);
}

void TMainForm::setCommandText(MainCommand command, const QString &text)
{
    commandAction(command)->setText(text);
}

// ---- window events -----------------------------------------------------

bool TMainForm::event(QEvent *e)
{
    // The hint is kept in m_hint for restoreHintText as well as shown. Returning true keeps the
    // event from QMainWindow, which would look for a QStatusBar rather than this window's panels.
    // An empty tip clears the panel.
    if (e->type() == QEvent::StatusTip) {
        // The application's hint hook: every hint change shows in panel 0.
        m_hint = static_cast<QStatusTipEvent *>(e)->tip();
        StatusBar->setPanelText(0, m_hint);
        return true;
    }
    return QMainWindow::event(e);
}

void TMainForm::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    // A show event comes again each time the window is hidden and shown, so the flag is set before
    // the call is queued. With the form as context object, the queued call is dropped if the form
    // is destroyed first.
    if (!m_activated) {
        m_activated = true;
        // Runs once, after the window is on screen, like a first activation.
        QTimer::singleShot(0, this, [this] { FormActivate(); });
    }
}

void TMainForm::FormActivate()
{
    m_wiring->FormActivate();
    // Set only once the wiring's step has returned, whereas m_activated is already true while that
    // step is still waiting in the queue.
    m_activationDone = true;
}

void TMainForm::closeEvent(QCloseEvent *e)
{
    // The flag is set before FormClose runs, so a second close event, even one raised from inside
    // FormClose, does not repeat the shut-down. FormClose has no say in the outcome: the event is
    // accepted either way.
    if (!m_closing) {
        m_closing = true;
        m_wiring->FormClose();
    }
    e->accept();
}

void TMainForm::keyPressEvent(QKeyEvent *e)
{
    // The wiring sees the key first; true means it has dealt with it, and any other key gets Qt's
    // normal handling.
    if (m_wiring->FormKeyDown(e))
        return;
    QMainWindow::keyPressEvent(e);
}

void TMainForm::ShowToolbarMenuItemClick()
{
    // Qt flips the tick before it emits triggered, so this is already the new state. The wiring is
    // told after the toolbar has changed.
    const bool show = ShowToolbarMenuItem->isChecked();
    Toolbar->setVisible(show);
    m_wiring->toolbarShownChanged(show);
}

void TMainForm::bringToFront()
{
    // Clears only the minimized bit, so a window that was maximized before it was minimized comes
    // back maximized. The calls after it then show a hidden window, lift it above the others and
    // ask for the focus.
    Qt::WindowStates s = windowState();
    if (s & Qt::WindowMinimized)
        setWindowState((s & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

} // namespace kvr
