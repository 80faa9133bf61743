#pragma once
#include "app/MainShell.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTableView;
class QTimer;
class QToolBar;
class QToolButton;

namespace kvr {

struct AppState;
struct SiteData;
class MessageService;
class FileDialogs;
class Clock;
class EventListModel;
class PanelStatusBar;
class MainWiring;

// The services the main window and the subsystems share: the two global
// records and the seams to the world.
struct MainContext {
    AppState &state;
    SiteData &site;
    MessageService &messages;
    FileDialogs &fileDialogs;
    Clock &clock;
};

// The main window: menus, toolbar, live list, status bar and timers. It only
// wires them; the subsystems' handlers do the work (see MainWiring).
class TMainForm : public QMainWindow, public MainShell {
    Q_OBJECT
public:
    explicit TMainForm(MainContext context, QWidget *parent = nullptr);
    ~TMainForm() override;

    MainContext &context() { return m_ctx; }

    // MainShell
    bool hourglassShown() const override;
    void beginBusy() override;
    void endBusy(bool restoreDefaultCursor = false) override;
    void setStatusText(const QString &text) override;
    void restoreHintText() override;
    QString activityText() const override;
    void setActivityText(const QString &text) override;
    void processEvents() override;
    bool eventsTimerEnabled() const override;
    void setEventsTimerEnabled(bool enabled) override;

    void DisableMainMenus();
    void RestoreMainMenus();
    // Brings the window forward for a second start: a minimized window comes
    // back to its former state, a maximized one stays maximized.
    void bringToFront();
    bool firstActivationDone() const { return m_activated; }

    // Menu tree; the names are the ones the handlers of every subsystem use.
    QMenu *FileMenu = nullptr;
    QAction *LogInMenuItem = nullptr;
    QAction *LogOutMenuItem = nullptr;
    QAction *CheckForKVR1MenuItem = nullptr;
    QAction *ChangeOperatorCodeMenuItem = nullptr;
    QAction *OperatorsMenuItem = nullptr;
    QMenu *PreferencesMenuItem = nullptr;
    QAction *ShowToolbarMenuItem = nullptr;
    QAction *FontMenuItem = nullptr;
    QAction *ColorsMenuItem = nullptr;
    QAction *ExitMenuItem = nullptr;
    QMenu *EventsMenu = nullptr;
    QAction *AllEventsMenuItem = nullptr;
    QAction *SelectedEventsMenuItem = nullptr;
    QAction *GetNewEventsMenuItem = nullptr;
    QMenu *EventOptionsMenuItem = nullptr;
    QAction *AutoCheckNewEventsMenuItem = nullptr;
    QAction *SetAutoCheckTimeMenuItem = nullptr;
    QMenu *SettingsMenu = nullptr;
    QAction *ControllersMenuItem = nullptr;
    QAction *SetTimeMenuItem = nullptr;
    QAction *LoggedEventsMenuItem = nullptr;
    QMenu *ComPortMenuItem = nullptr;
    QAction *GetSettingsFromLoggerMenuItem = nullptr;
    QAction *SendSettingsToLoggerMenuItem = nullptr;
    QMenu *UsersMenu = nullptr;
    QAction *DisplayUsersMenuItem = nullptr;
    QAction *GetUsersFromLoggerMenuItem = nullptr;
    QAction *SendUsersToLoggerMenuItem = nullptr;
    QMenu *HelpMenu = nullptr;
    QAction *HelpContentsMenuItem = nullptr;
    QAction *HelpAboutMenuItem = nullptr;
    QMenu *ComPortPopupMenu = nullptr;

    QToolBar *Toolbar = nullptr;
    QToolButton *LoginButton = nullptr;
    QToolButton *LogoutButton = nullptr;
    QToolButton *GetNewEventsButton = nullptr;
    QToolButton *AllEventsButton = nullptr;
    QToolButton *SelectedEventsButton = nullptr;
    QToolButton *UsersButton = nullptr;
    QToolButton *HelpButton = nullptr;

    QTableView *CurrentEvents = nullptr;
    EventListModel *CurrentEventsModel = nullptr;
    PanelStatusBar *StatusBar = nullptr;
    QTimer *GetEventsTimer = nullptr;
    QTimer *FlashOfflineTimer = nullptr;

    // The live list's look follows the colours and DisplayFont.
    void applyListAppearance();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildCentre();
    void FormActivate();
    void ShowToolbarMenuItemClick();

    MainContext m_ctx;
    std::unique_ptr<MainWiring> m_wiring;
    QString m_hint;
    std::array<bool, 5> m_topMenuTags{};
    bool m_activated = false;
    bool m_closing = false;
    bool m_busyCursorSaved = false;
    int m_busyDepth = 0;
};

} // namespace kvr
