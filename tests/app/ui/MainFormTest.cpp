// The main window as an operator first meets it, and what its close leaves
// in the settings file.
#include "app/ui/TMainForm.h"
#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "common/IniFile.h"
#include "common/ui/PanelStatusBar.h"
#include "controllers/ui/TDisplayControllersForm.h"
#include "help/ui/THelpForm.h"
#include "site/SiteData.h"

#include "FakeMessageService.h"
#include "FixedClock.h"
#include "ScriptedFileDialogs.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace kvr;

namespace {

// The folder, state, site and fakes are shared by the forms of one test. Each form is a local of
// the test body, so it goes before the objects it was given references to.
struct MainFormFixture : ::testing::Test {
    QTemporaryDir dir;
    AppState state;
    std::unique_ptr<SiteData> site = std::make_unique<SiteData>();
    test::FakeMessageService messages;
    test::ScriptedFileDialogs dialogs;
    // In March, before summer time, Berlin is one hour ahead: 10:00 UTC is 11:00 local time on the
    // same day.
    test::FixedClock clock{QDateTime(QDate(2026, 3, 7), QTime(10, 0), QTimeZone::utc()),
                           QTimeZone(QByteArrayLiteral("Europe/Berlin"))};

    void SetUp() override { state.AppDir = dir.path() + QLatin1Char('/'); }
    // Not part of SetUp, so that a test can write KVR.INI first; settings are already read while
    // the form is being made.
    std::unique_ptr<TMainForm> makeForm()
    {
        return std::make_unique<TMainForm>(MainContext{state, *site, messages, dialogs, clock});
    }
    QString ini() const { return dir.filePath(QStringLiteral("KVR.INI")); }
    void writeIni(const QByteArray &text)
    {
        QFile f(ini());
        // On failure this leaves the helper only. WriteOnly empties an existing file, so the text
        // given is the whole new content.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Returns section headings and key names in file order, without their values: "[Main]" and
    // "Top=40" on two lines give "[Main]" and "Top". A file that cannot be opened gives an empty
    // list.
    QStringList iniKeys() const
    {
        QFile f(ini());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList keys;
        for (const QByteArray &line : f.readAll().split('\n')) {
            // Splitting at the line feed leaves a carriage return at the end, which trimmed()
            // takes off.
            const QByteArray t = line.trimmed();
            if (t.startsWith('['))
                keys.append(QString::fromLatin1(t));
            else if (t.contains('='))
                keys.append(QString::fromLatin1(t.left(t.indexOf('='))));
        }
        return keys;
    }
};

} // namespace

TEST_F(MainFormFixture, StartsWithTheMenusOfALoggedOffOperator)
{
    auto form = makeForm();
    struct Item {
        QAction *action;
        const char *caption;
        bool enabled;
        QKeySequence key;
    };
    // No settings file exists, so these are the defaults. A submenu is checked through its
    // menuAction(), which carries its caption and enabled state. An item inside a disabled menu
    // keeps its own state, so it can be enabled here and still be out of reach.
    const Item items[] = {
        {form->LogInMenuItem, "&Log In", true, {}},
        {form->LogOutMenuItem, "&Log Out", false, {}},
        {form->CheckForKVR1MenuItem, "&Check For KVR1", true, QKeySequence(Qt::Key_F5)},
        {form->ChangeOperatorCodeMenuItem, "Change &Operator Code", false, {}},
        {form->OperatorsMenuItem, "Edit &Operators", false, {}},
        {form->PreferencesMenuItem->menuAction(), "&Preferences", false, {}},
        {form->ExitMenuItem, "E&xit", true, QKeySequence(Qt::ALT | Qt::Key_F4)},
        {form->AllEventsMenuItem, "&All Events", false, {}},
        {form->SelectedEventsMenuItem, "&Selected Events", false, {}},
        {form->AlarmsMenuItem, "A&larms...", false, {}},
        {form->GetNewEventsMenuItem, "&Get New Events", false, QKeySequence(Qt::Key_F9)},
        {form->EventOptionsMenuItem->menuAction(), "&Options", false, {}},
        {form->ReportsMenuItem->menuAction(), "&Reports", false, {}},
        {form->OnSiteNowMenuItem, "On &Site Now", true, {}}, // inside the disabled Reports menu
        {form->AttendanceMenuItem, "&Attendance", true, {}},
        {form->DoorRolesMenuItem, "&Door Roles", true, {}}, // inside the disabled Settings menu
        {form->SettingsMenu->menuAction(), "&Settings", false, {}},
        {form->UsersMenu->menuAction(), "&Users", false, {}},
        {form->HelpContentsMenuItem, "&Contents", true, QKeySequence(Qt::Key_F1)},
        {form->HelpAboutMenuItem, "&About...", true, {}},
        {form->AlarmSettingsMenuItem, "&Alarms...", true, {}}, // inside the disabled Settings menu
        {form->SetTimeMenuItem,
         "&Transfer Time && Date to KVR1",
         true,
         {}}, // inside the disabled Settings menu
    };
    for (const Item &i : items) {
        // Names the caption in a failure, since the checks in the loop share their lines.
        SCOPED_TRACE(i.caption);
        EXPECT_EQ(i.action->text(), QString::fromLatin1(i.caption));
        EXPECT_EQ(i.action->isEnabled(), i.enabled);
        EXPECT_EQ(i.action->shortcut(), i.key);
    }
    EXPECT_TRUE(form->ShowToolbarMenuItem->isChecked());
    EXPECT_TRUE(form->AutoCheckNewEventsMenuItem->isChecked());
    // Five seconds is the interval used when the file names none.
    EXPECT_EQ(form->SetAutoCheckTimeMenuItem->text(), QStringLiteral("&Set Auto Check Time (5 secs)"));
    EXPECT_EQ(form->CheckForKVR1MenuItem->statusTip(),
              QStringLiteral("Checks for a connected Calvex Event Logger"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Calvex Event Logger Software"));
    EXPECT_TRUE(form->LoginButton->isEnabled());
    EXPECT_FALSE(form->LogoutButton->isEnabled());
    EXPECT_FALSE(form->GetNewEventsButton->isEnabled());
    EXPECT_EQ(form->StatusBar->panelText(1), QStringLiteral("OFFLINE"));
    const QStringList tops{QStringLiteral("&File"), QStringLiteral("&Events"), QStringLiteral("&Settings"),
                           QStringLiteral("&Users"), QStringLiteral("&Help")};
    // Collected in menu bar order, so the comparison covers the order and finds surplus menus too.
    QStringList seen;
    for (QAction *a : form->menuBar()->actions())
        seen.append(a->text());
    EXPECT_EQ(seen, tops);
}

// The reports and the door roles open from their menu items, and the door
// roles also from the controllers window's button.
TEST_F(MainFormFixture, ReportWindowsOpenFromTheMenusAndTheControllersWindow)
{
    auto form = makeForm();
    QStringList opened;
    // Notes the modal window that opened and closes it with Escape.
    const auto closeNext = [&](QObject *context) {
        // Call this before opening the window. The trigger blocks in the modal window's own event
        // loop, and the zero timer fires inside that loop; Escape then closes the window and lets
        // the trigger return.
        QTimer::singleShot(0, context, [&opened] {
            QWidget *window = QApplication::activeModalWidget();
            // If no modal window came up, "none" is noted and the list compared at the end no
            // longer matches.
            opened.append(window ? window->objectName() : QStringLiteral("none"));
            if (window)
                QTest::keyClick(window, Qt::Key_Escape);
        });
    };
    closeNext(form.get());
    form->OnSiteNowMenuItem->trigger();
    closeNext(form.get());
    form->AttendanceMenuItem->trigger();
    closeNext(form.get());
    form->DoorRolesMenuItem->trigger();
    // Two modal windows are nested here. This timer runs inside the loop of the controllers window
    // and queues a second closer for the door roles. click() returns once that one has closed
    // them, and the Escape after it closes the controllers window.
    QTimer::singleShot(0, form.get(), [&] {
        auto *controllers = qobject_cast<TDisplayControllersForm *>(QApplication::activeModalWidget());
        ASSERT_NE(controllers, nullptr);
        EXPECT_FALSE(controllers->DoorRolesButton->isHidden());
        closeNext(controllers);
        controllers->DoorRolesButton->click();
        QTest::keyClick(controllers, Qt::Key_Escape);
    });
    form->ControllersMenuItem->trigger();
    // The door roles appear twice: once from their menu item and once from the button.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("TOnSiteNowForm"), QStringLiteral("TAttendanceForm"),
                                   QStringLiteral("TDoorRolesForm"), QStringLiteral("TDoorRolesForm")}));
}

// A button and its menu item are one action: enabling one enables the other,
// and a click runs the command once.
TEST_F(MainFormFixture, ToolbarButtonsAreTheirMenuItemsActions)
{
    auto form = makeForm();
    struct Pair {
        QToolButton *button;
        QAction *item;
        const char *toolTip;
        const char *statusTip;
    };
    const Pair pairs[] = {
        {form->LoginButton, form->LogInMenuItem, "Log In", "Log in"},
        {form->LogoutButton, form->LogOutMenuItem, "Log Out", "Log out"},
        {form->GetNewEventsButton, form->GetNewEventsMenuItem, "Gets the latest events from the KVR1",
         "Gets the latest events from the Calvex Event Logger"},
        {form->AllEventsButton, form->AllEventsMenuItem, "Display Events", "Display Events"},
        {form->SelectedEventsButton, form->SelectedEventsMenuItem, "Display Selected Events",
         "Display Selected Events"},
        {form->UsersButton, form->DisplayUsersMenuItem, "Display Users", "Display Users"},
        {form->HelpButton, form->HelpContentsMenuItem, "Help", ""},
    };
    for (const Pair &p : pairs) {
        SCOPED_TRACE(p.item->objectName().toStdString());
        // A tool button takes its text, state and click from its default action, so the pair
        // cannot drift apart. The other checks in the loop rest on this.
        ASSERT_EQ(p.button->defaultAction(), p.item);
        EXPECT_EQ(p.button->toolTip(), QString::fromLatin1(p.toolTip));
        EXPECT_EQ(p.item->statusTip(), QString::fromLatin1(p.statusTip));
        // Starts and ends with enabled. Both changes of state are seen whatever the button began
        // with, and the Help button can still be clicked below.
        for (bool on : {true, false, true}) {
            p.item->setEnabled(on);
            EXPECT_EQ(p.button->isEnabled(), on);
        }
    }
    // Commands are switched by their identifier as well; button and menu item must both follow.
    form->setCommandEnabled(MainCommand::GetNewEvents, false);
    EXPECT_FALSE(form->GetNewEventsButton->isEnabled());
    EXPECT_FALSE(form->GetNewEventsMenuItem->isEnabled());

    // Help opens a window that is not modal, so its handler may run here.
    int runs = 0;
    // Counts beside the form's own handler without replacing it. Were the button wired to the
    // command separately from the action, one click could count twice.
    QObject::connect(form->HelpContentsMenuItem, &QAction::triggered, form.get(), [&runs] { ++runs; });
    form->HelpButton->click();
    EXPECT_EQ(runs, 1);
    form->HelpContentsMenuItem->trigger();
    EXPECT_EQ(runs, 2);
    // Help windows are not modal and would otherwise stay open into the next test.
    THelpForm::closeAll();
}

TEST_F(MainFormFixture, AutoCheckTimeAboveAnHourIsClampedAndWrittenBackBeforeShowing)
{
    // 7200 seconds is two hours; the limit is 3600, which the menu caption shows as 60 mins.
    writeIni("[Main]\r\nAutoCheckTime=7200\r\nAutoCheck=0\r\n");
    auto form = makeForm();
    EXPECT_EQ(state.AutoCheckTime, 3600);
    // The form has not been shown yet, so the corrected value was written while it was being made.
    // The default of 0 makes a missing key fail.
    EXPECT_EQ(IniFile(ini()).readInteger(QStringLiteral("Main"), QStringLiteral("AutoCheckTime"), 0), 3600);
    EXPECT_EQ(form->SetAutoCheckTimeMenuItem->text(), QStringLiteral("&Set Auto Check Time (60 mins)"));
    EXPECT_FALSE(form->AutoCheckNewEventsMenuItem->isChecked());
    // With automatic checking off, its interval cannot be set either.
    EXPECT_FALSE(form->SetAutoCheckTimeMenuItem->isEnabled());
}

TEST_F(MainFormFixture, FirstActivationReportsMissingDataOnceAndLogsStart)
{
    auto form = makeForm();
    form->show();
    // Activation arrives through the event loop after show(), so it is awaited.
    QTRY_VERIFY(form->firstActivationDone());
    // The empty folder holds no data file, which gives exactly one message.
    QTRY_COMPARE(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.first().title, QStringLiteral("File Read Error"));
    // Without stored data the site still gets one operator, admin, so that somebody can log in.
    ASSERT_EQ(site->Operators.size(), 1u);
    EXPECT_EQ(site->Operators.front().Name, QStringLiteral("admin"));
    const QStringList keys = iniKeys();
    // These keys are in the file after activation, while the window is still open.
    for (const char *k : {"WindowState", "ComPort", "LogOneMinLockout", "LogInvalidCode"})
        EXPECT_TRUE(keys.contains(QString::fromLatin1(k))) << k;
    // The name carries year and month of the test clock, 2603 for March 2026.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("logs/EL260300.KVR"))));
}

TEST_F(MainFormFixture, CloseWritesSettingsInTheirOrderAndSavesTheSite)
{
    auto form = makeForm();
    form->show();
    // The message belongs to the first activation. Waiting for it keeps the close from overtaking
    // the start.
    QTRY_COMPARE(messages.shown.size(), 1);
    form->close();
    const QStringList keys = iniKeys();
    const QStringList mainOrder{QStringLiteral("WindowState"), QStringLiteral("Top"),
                                QStringLiteral("Left"),        QStringLiteral("Width"),
                                QStringLiteral("Height"),      QStringLiteral("DateTimeCol")};
    // Each key must lie further down than the one before it, though others may stand between. A
    // missing key gives index -1, which is never greater than at, so it fails too.
    qsizetype at = -1;
    for (const QString &k : mainOrder) {
        const qsizetype i = keys.indexOf(k);
        EXPECT_GT(i, at) << k.toStdString();
        at = i;
    }
    EXPECT_FALSE(keys.contains(QStringLiteral("TopMargin"))); // never set, never written
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("KVR.DAT"))));
}

TEST_F(MainFormFixture, CloseDuringATransactionSkipsEveryCloseStep)
{
    auto form = makeForm();
    form->show();
    QTRY_COMPARE(messages.shown.size(), 1);
    // Activation has already written some keys, so the list is compared with this copy and not
    // with an empty one.
    const QStringList before = iniKeys();
    // While this is set, close() must neither write settings nor save the site.
    state.Busy = true;
    form->close();
    EXPECT_EQ(iniKeys(), before);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("KVR.DAT"))));
    state.Busy = false;
}

TEST_F(MainFormFixture, BusyStateDisablesAndRestoresTheTopMenus)
{
    auto form = makeForm();
    // Nobody is logged in, so File and Help start enabled and Settings disabled. endBusy() has to
    // put back the state each menu had; enabling them all would open Settings to a logged-off
    // operator.
    form->beginBusy();
    EXPECT_TRUE(form->hourglassShown());
    EXPECT_FALSE(form->Toolbar->isEnabled());
    EXPECT_FALSE(form->FileMenu->menuAction()->isEnabled());
    EXPECT_FALSE(form->HelpMenu->menuAction()->isEnabled());
    form->endBusy();
    EXPECT_FALSE(form->hourglassShown());
    EXPECT_TRUE(form->FileMenu->menuAction()->isEnabled());
    EXPECT_FALSE(form->SettingsMenu->menuAction()->isEnabled()); // it was off before
}

TEST_F(MainFormFixture, ToolbarChoiceIsWrittenAtOnceAndComesBack)
{
    {
        // The inner block destroys the first form, so the second can know the choice from the file
        // alone.
        auto form = makeForm();
        form->ShowToolbarMenuItem->trigger();
        // The form is never shown, so isVisible() would be false in any case. isVisibleTo() tells
        // whether the toolbar would appear with its form.
        EXPECT_FALSE(form->Toolbar->isVisibleTo(form.get()));
        // The default is 1, so a key that was not written fails the check.
        EXPECT_EQ(IniFile(ini()).readInteger(QStringLiteral("Main"), QStringLiteral("ShowToolbar"), 1), 0);
    }
    auto again = makeForm();
    EXPECT_FALSE(again->ShowToolbarMenuItem->isChecked());
}

TEST_F(MainFormFixture, StatusBarPanelZeroTakesWhatTheOthersLeave)
{
    PanelStatusBar bar;
    bar.resize(500, 20);
    // Called directly because a bar that is not shown gets no resize event yet.
    bar.statusBarResize();
    // The other panels take 80 and 60 and a further 18 is kept free, which leaves 342 of 500.
    EXPECT_EQ(bar.panelWidth(0), 500 - 80 - 60 - 18);
    bar.resize(100, 20);
    bar.statusBarResize();
    // 100 less 158 would be -58; the width stops at 0.
    EXPECT_EQ(bar.panelWidth(0), 0);
}

namespace {

// Reads the rectangle as left, top, width and height, the order QRect expects. A missing key
// becomes -1 and so cannot match a real position or size.
QRect storedRectangle(const QString &iniPath)
{
    const IniFile ini(iniPath);
    const QString main = QStringLiteral("Main");
    return QRect(ini.readInteger(main, QStringLiteral("Left"), -1),
                 ini.readInteger(main, QStringLiteral("Top"), -1),
                 ini.readInteger(main, QStringLiteral("Width"), -1),
                 ini.readInteger(main, QStringLiteral("Height"), -1));
}

} // namespace

// Without a settings file the client area, toolbar and status bar included,
// is 1028 x 568 below the menu bar, and the window lies on the screen.
TEST_F(MainFormFixture, FirstStartHasTheDesignedClientArea)
{
    auto form = makeForm();
    form->show();
    QTRY_VERIFY(form->firstActivationDone());
    // geometry() leaves out the window frame but includes the menu bar, whose height depends on
    // style and font and is therefore added from the live form.
    EXPECT_EQ(form->geometry().size(), QSize(1028, 568 + form->menuBar()->height()));
    const QRect screen = form->screen()->availableGeometry();
    EXPECT_GE(form->frameGeometry().left(), screen.left());
    EXPECT_GE(form->frameGeometry().top(), screen.top());
}

// Top, Left, Width and Height are the outer rectangle of the normal-state
// window: a file written by an earlier installation puts the window where it
// was, and the state at close never changes the rectangle stored.
TEST_F(MainFormFixture, WindowStateAndRectangleAtActivationAndClose)
{
    // Each row gives the stored state, the state expected after activation, the state at close and
    // the value then written. Maximized is written as 2. Minimized is written as 0, even if the
    // window was maximized before, so the next start does not come up minimized.
    struct Case {
        const char *name;
        const char *storedState; // WindowState in the file, nullptr: none
        Qt::WindowState afterActivation;
        Qt::WindowState atClose;
        int writtenState;
    } const cases[] = {
        {"normal", "0", Qt::WindowNoState, Qt::WindowNoState, 0},
        {"no state stored", nullptr, Qt::WindowNoState, Qt::WindowNoState, 0},
        {"stored maximized", "2", Qt::WindowMaximized, Qt::WindowMaximized, 2},
        {"stored minimized", "1", Qt::WindowMinimized, Qt::WindowMinimized, 0},
        {"maximized by hand", "0", Qt::WindowNoState, Qt::WindowMaximized, 2},
        {"minimized by hand", "0", Qt::WindowNoState, Qt::WindowMinimized, 0},
        {"maximized, then minimized", "2", Qt::WindowMaximized, Qt::WindowMinimized, 0},
    };
    // Left 30, top 40, the same numbers as in the file text below.
    const QRect frame(30, 40, 700, 500);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray text = "[Main]\r\nTop=40\r\nLeft=30\r\nWidth=700\r\nHeight=500\r\n";
        // With nullptr the key is left out altogether, which has to behave like a stored 0.
        if (c.storedState)
            text += QByteArray("WindowState=") + c.storedState + "\r\n";
        // The close in the round before changed the file, so each case writes it anew.
        writeIni(text);
        auto form = makeForm();
        form->show();
        QTRY_VERIFY(form->firstActivationDone());
        // The state can also hold the active flag, which depends on focus and is masked out.
        const Qt::WindowStates shown = form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized);
        EXPECT_EQ(shown, Qt::WindowStates(c.afterActivation));
        // The outer rectangle can be compared directly only in the normal state. For the other
        // states the check after closing shows that it was kept.
        if (c.afterActivation == Qt::WindowNoState) {
            EXPECT_EQ(form->frameGeometry(), frame);
            // Were both rectangles equal, the check above could not tell whether the stored values
            // mean the outer window or its client area.
            EXPECT_NE(form->geometry(), frame); // the frame counts
        }
        // The state is changed by hand only where it differs from the one after activation;
        // otherwise the form closes just as it came up.
        if (c.atClose == Qt::WindowMaximized && c.afterActivation != Qt::WindowMaximized)
            form->showMaximized();
        if (c.atClose == Qt::WindowMinimized && c.afterActivation != Qt::WindowMinimized)
            form->showMinimized();
        form->close();
        EXPECT_EQ(IniFile(ini()).readInteger(QStringLiteral("Main"), QStringLiteral("WindowState"), -1),
                  c.writtenState);
        // Holds in the maximized and minimized cases too: what is stored is the normal rectangle,
        // not the one on screen at the close.
        EXPECT_EQ(storedRectangle(ini()), frame);
    }
}

// A second start brings a minimized window back to its normal size; a
// maximized one stays maximized.
TEST_F(MainFormFixture, ASecondStartBringsTheWindowBack)
{
    auto form = makeForm();
    form->show();
    QTRY_VERIFY(form->firstActivationDone());
    form->showMinimized();
    form->bringToFront();
    // Either bit left over fails here: the window must be back to normal, not merely no longer
    // minimized.
    EXPECT_FALSE(form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));
    form->showMaximized();
    form->bringToFront();
    // The same call must not shrink a maximized window, so it may undo the minimized state but not
    // reset the state as a whole.
    EXPECT_EQ(form->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), Qt::WindowMaximized);
}
