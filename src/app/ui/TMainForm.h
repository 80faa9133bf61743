#pragma once
#include "common/MainContext.h"
#include "common/MainShell.h"
#include "common/MainView.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTableView;
class QTimer;
class QToolBar;
class QToolButton;

namespace kvr {

class EventListModel;
class PanelStatusBar;
class MainWiring;

// The main window: menus, toolbar, live list, status bar and timers. It only
// wires them; the subsystems' handlers do the work (see MainWiring).
class TMainForm : public QMainWindow, public MainShell, public MainView {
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

    // MainView
    bool commandEnabled(MainCommand command) const override;
    void setCommandEnabled(MainCommand command, bool enabled) override;
    bool commandChecked(MainCommand command) const override;
    void setCommandChecked(MainCommand command, bool checked) override;
    void setCommandText(MainCommand command, const QString &text) override;
    void applyListAppearance() override;
    // The one action behind a command (menu item and toolbar button).
    QAction *commandAction(MainCommand command) const;

    void DisableMainMenus();
    void RestoreMainMenus();
    // Brings the window forward for a second start: a minimized window comes
    // back to its former state, a maximized one stays maximized.
    void bringToFront();
    bool firstActivationDone() const { return m_activationDone; }

    // Menu tree and toolbar. A toolbar button is the widget of its menu
    // item's action. Only MainWiring and the tests reach these; handlers go
    // through MainShell and MainView.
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
    QAction *AlarmsMenuItem = nullptr;
    QAction *GetNewEventsMenuItem = nullptr;
    QMenu *ReportsMenuItem = nullptr;
    QAction *OnSiteNowMenuItem = nullptr;
    QAction *AttendanceMenuItem = nullptr;
    QMenu *EventOptionsMenuItem = nullptr;
    QAction *AutoCheckNewEventsMenuItem = nullptr;
    QAction *SetAutoCheckTimeMenuItem = nullptr;
    QMenu *SettingsMenu = nullptr;
    QAction *ControllersMenuItem = nullptr;
    QAction *DoorRolesMenuItem = nullptr;
    QAction *SetTimeMenuItem = nullptr;
    QAction *LoggedEventsMenuItem = nullptr;
    QMenu *ComPortMenuItem = nullptr;
    QAction *GetSettingsFromLoggerMenuItem = nullptr;
    QAction *SendSettingsToLoggerMenuItem = nullptr;
    QAction *AlarmSettingsMenuItem = nullptr;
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
    // Beside the status bar: how many alarms wait for an acknowledgement;
    // hidden while none does.
    QLabel *AlarmCountLabel = nullptr;
    QTimer *GetEventsTimer = nullptr;
    QTimer *FlashOfflineTimer = nullptr;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QAction *addItem(MainCommand command, QMenu *menu, const char *name, const QString &caption,
                     const QString &hint, bool enabled = true);
    QMenu *addSubmenu(MainCommand command, QMenu *parent, const char *name, const QString &caption,
                      const QString &hint, bool enabled);
    void buildMenus();
    void buildToolbar();
    void buildCentre();
    void FormActivate();
    void ShowToolbarMenuItemClick();

    MainContext m_ctx;
    std::array<QAction *, MainCommandCount> m_commands{};
    std::unique_ptr<MainWiring> m_wiring;
    QString m_hint;
    std::array<bool, 5> m_topMenuTags{};
    bool m_activated = false;      // the first activation is on its way
    bool m_activationDone = false; // and has run
    bool m_closing = false;
    bool m_busyCursorSaved = false;
    int m_busyDepth = 0;
};

} // namespace kvr
