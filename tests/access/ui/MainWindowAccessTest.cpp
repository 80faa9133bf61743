// The operators' road through the real main window: logging in through the
// login box, the menus of each level, operators made in the operators window
// and kept in the data file, the log-on and log-off events in the live list
// and the month's file of software events, and the help and about items.
#include "access/OperatorsModel.h"
#include "access/ui/TDisplayOperatorsForm.h"
#include "access/ui/TEditOperatorForm.h"
#include "access/ui/TLoginBox.h"
#include "app/ui/TMainForm.h"
#include "collection/EventLogFile.h"
#include "collection/ui/TGetEventsForm.h"
#include "common/AppState.h"
#include "common/BuildConfig.h"
#include "common/FileDialogs.h"
#include "events/EventListModel.h"
#include "help/HelpPages.h"
#include "help/ui/TAboutBox.h"
#include "help/ui/THelpForm.h"
#include "site/SiteData.h"
#include "site/SiteStore.h"

#include "FakeMessageService.h"
#include "FixedClock.h"
#include "ModalScript.h"
#include "ScriptedFileDialogs.h"
#include "events/DayFileRecord.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

using namespace kvr;
using namespace Qt::StringLiterals;

namespace kvr {
// Readable failures when operator lists differ.
void PrintTo(const Operator &op, std::ostream *os)
{
    *os << '{' << op.Name.toStdString() << ", " << op.Password.toStdString() << ", " << int(op.Level) << '}';
}
} // namespace kvr

namespace {

const QString AdminPassword = QString::fromLatin1(build::AdminPassword);
const QString Software = u"Calvex Event Logger Software"_s;

// Which main-window items are usable: Y or N for nobody logged in, then for
// levels 1, 2 and 3; "-" is not checked.
struct ItemRule {
    const char *name;
    const char *enabled;
};
constexpr ItemRule ItemRules[] = {
    {"LogInMenuItem", "YNNN"},
    {"LoginButton", "YNNN"},
    {"LogOutMenuItem", "NYYY"},
    {"LogoutButton", "NYYY"},
    {"PreferencesMenuItem", "NYYY"},
    {"AllEventsButton", "NYYY"},
    {"SelectedEventsButton", "NYYY"},
    {"AllEventsMenuItem", "NYYY"},
    {"SelectedEventsMenuItem", "NYYY"},
    {"EventOptionsMenuItem", "NYYY"},
    {"ChangeOperatorCodeMenuItem", "NYYY"},
    {"AlarmsMenuItem", "NYYY"},
    {"UsersMenu", "NYYN"},
    {"UsersButton", "NYYN"},
    {"OperatorsMenuItem", "NYYN"},
    {"SettingsMenu", "NYNN"},
    {"ReportsMenuItem", "NYYY"},
    // Not tied to the login.
    {"CheckForKVR1MenuItem", "YYYY"},
    {"ExitMenuItem", "YYYY"},
    {"HelpContentsMenuItem", "YYYY"},
    {"HelpAboutMenuItem", "YYYY"},
    {"HelpButton", "YYYY"},
    // Inside menus a level opens, but they need the logger, which is absent:
    // the logger check after each log-on turns them off.
    {"SetTimeMenuItem", "-NNN"},
    {"GetSettingsFromLoggerMenuItem", "-NNN"},
    {"GetUsersFromLoggerMenuItem", "-NNN"},
};

struct MainWindowAccessFixture : ::testing::Test {
    QTemporaryDir dir;
    AppState state;
    std::unique_ptr<SiteData> site = std::make_unique<SiteData>();
    test::FakeMessageService messages;
    test::ScriptedFileDialogs dialogs;
    test::FixedClock clock{QDateTime(QDate(2026, 3, 7), QTime(10, 0), QTimeZone::utc()),
                           QTimeZone(QByteArrayLiteral("Europe/Berlin"))};
    std::unique_ptr<TMainForm> form;

    void SetUp() override { state.AppDir = dir.path() + QLatin1Char('/'); }

    // Shows the window and waits for its first activation to finish (the
    // one-second timer is its last step). No data file yet, so the single
    // operator is admin with the built-in initial password.
    void start()
    {
        form = std::make_unique<TMainForm>(MainContext{state, *site, messages, dialogs, clock});
        form->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return form->GetEventsTimer->isActive(); }));
        // Its ticks would look for the logger in the middle of a script.
        form->GetEventsTimer->stop();
        ASSERT_EQ(messages.shown.size(), 1); // the missing data file
        messages.shown.clear();
    }

    bool itemEnabled(const char *name) const
    {
        const QString n = QString::fromLatin1(name);
        if (const auto *menu = form->findChild<QMenu *>(n))
            return menu->menuAction()->isEnabled();
        if (const auto *action = form->findChild<QAction *>(n))
            return action->isEnabled();
        if (const auto *button = form->findChild<QToolButton *>(n))
            return button->isEnabled();
        ADD_FAILURE() << "no item " << name;
        return false;
    }
    // level 0 = nobody logged in
    void expectMenusOf(int level) const
    {
        for (const ItemRule &rule : ItemRules) {
            const char want = rule.enabled[level];
            if (want != '-') {
                EXPECT_EQ(itemEnabled(rule.name), want == 'Y') << rule.name << " with level " << level;
            }
        }
    }

    // Types into the login box and ends with Enter in the password field, as
    // an operator would.
    static void typeLogin(TLoginBox &box, const QString &name, const QString &password)
    {
        box.LoginName->clear();
        box.LoginPassword->clear();
        QTest::keyClicks(box.LoginName, name);
        QTest::keyClicks(box.LoginPassword, password);
        QTest::keyClick(box.LoginPassword, Qt::Key_Return);
    }
    static void answerLogin(const QString &name, const QString &password)
    {
        test::whenModal<TLoginBox>([=](TLoginBox &box) { typeLogin(box, name, password); });
    }

    // "&New" in the operators window, answered in the operator editor.
    static void addOperator(TDisplayOperatorsForm &window, const QString &name, const QString &password,
                            int level)
    {
        test::whenModal<TEditOperatorForm>([=](TEditOperatorForm &editor) {
            EXPECT_EQ(editor.windowTitle(), u"Edit Operator"_s);
            EXPECT_TRUE(editor.OperatorAccessLevel->isEnabled());
            QTest::keyClicks(editor.OperatorName, name);
            QTest::keyClicks(editor.OperatorCode, password);
            editor.OperatorAccessLevel->setCurrentIndex(level - 1);
            editor.OKButton->click();
        });
        window.NewButton->click();
    }

    // "name: action" of the log-on, log-off and exit events.
    static bool wanted(const EventStruct &e)
    {
        return e.Kind == SoftwareEventKind && (e.ActionText == u"Logged On"_s ||
                                               e.ActionText == u"Logged Off"_s || e.ActionText == u"Exit"_s);
    }
    QStringList liveEvents() const
    {
        QStringList out;
        for (int row = 0; row < form->CurrentEventsModel->rowCount(); ++row) {
            const EventStruct &e = form->CurrentEventsModel->eventAt(row);
            if (wanted(e))
                out << e.EventText + u": "_s + e.ActionText;
        }
        return out;
    }
    // The month's file of software events ("00" for the day).
    QStringList fileEvents() const
    {
        QStringList out;
        QFile file(dir.filePath(u"logs/EL260300.KVR"_s));
        if (!file.open(QIODevice::ReadOnly))
            return {u"(no file)"_s};
        EventStruct e;
        while (DayFileRecord::read(file, e))
            if (wanted(e))
                out << e.EventText + u": "_s + e.ActionText;
        return out;
    }

    // The operators as a fresh load of the data file sees them.
    std::vector<Operator> fileOperators() const
    {
        auto fresh = std::make_unique<SiteData>();
        AppState freshState;
        freshState.AppDir = state.AppDir;
        test::FakeMessageService quiet;
        EXPECT_TRUE(SiteStore(*fresh, freshState, quiet).LoadSiteData(false)) << "data file unreadable";
        return {fresh->Operators.begin(), fresh->Operators.end()};
    }
};

} // namespace

TEST_F(MainWindowAccessFixture, OperatorsRoadThroughTheLevels)
{
    ASSERT_NO_FATAL_FAILURE(start());
    expectMenusOf(0);

    // Enter in the main window is "Log In"; the name is matched in any case.
    answerLogin(u"ADMIN"_s, AdminPassword);
    QTest::keyClick(form.get(), Qt::Key_Return);
    ASSERT_NE(state.CurrentOperator, nullptr);
    EXPECT_EQ(state.CurrentOperator->Name, u"admin"_s);
    expectMenusOf(1);

    test::whenModal<TDisplayOperatorsForm>([](TDisplayOperatorsForm &window) {
        addOperator(window, u"Bert"_s, u"bert-pw"_s, 2);
        addOperator(window, u"Carol"_s, u"carol-pw"_s, 3);
        EXPECT_EQ(window.model()->rowCount(), 3);
        window.CloseButton->click();
    });
    form->OperatorsMenuItem->trigger();
    // Saved at once, in the order of creation.
    const std::vector<Operator> expected{
        {u"admin"_s, AdminPassword, 1}, {u"Bert"_s, u"bert-pw"_s, 2}, {u"Carol"_s, u"carol-pw"_s, 3}};
    EXPECT_EQ(fileOperators(), expected);

    form->LogoutButton->click();
    EXPECT_EQ(state.CurrentOperator, nullptr);
    expectMenusOf(0);

    // The password's letter case counts: the first try fails and the box
    // stays open for the second.
    test::whenModal<TLoginBox>([this](TLoginBox &box) {
        typeLogin(box, u"Bert"_s, u"BERT-PW"_s);
        EXPECT_TRUE(box.isVisible());
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].title, u"Login Error"_s);
        EXPECT_EQ(messages.shown[0].text, u"Incorrect name or code"_s);
        EXPECT_EQ(messages.shown[0].icon, MsgIcon::Error);
        EXPECT_EQ(box.focusWidget(), box.LoginName);
        typeLogin(box, u"Bert"_s, u"bert-pw"_s);
    });
    form->LoginButton->click();
    ASSERT_NE(state.CurrentOperator, nullptr);
    EXPECT_EQ(state.CurrentOperator->Name, u"Bert"_s);
    expectMenusOf(2); // "&Settings" of admin's level is off again

    form->LogOutMenuItem->trigger();
    answerLogin(u"carol"_s, u"carol-pw"_s);
    form->LogInMenuItem->trigger();
    ASSERT_NE(state.CurrentOperator, nullptr);
    EXPECT_EQ(state.CurrentOperator->Name, u"Carol"_s);
    expectMenusOf(3); // users and operators of Bert's level are off again

    const QStringList events{u"admin: Logged On"_s, u"admin: Logged Off"_s, u"Bert: Logged On"_s,
                             u"Bert: Logged Off"_s, u"Carol: Logged On"_s};
    EXPECT_EQ(liveEvents(), events);
    EXPECT_EQ(fileEvents(), events);
    EXPECT_EQ(messages.shown.size(), 1); // only the wrong password
}

TEST_F(MainWindowAccessFixture, ClosingWhileLoggedInLogsLoggedOffBeforeExit)
{
    ASSERT_NO_FATAL_FAILURE(start());
    answerLogin(u"admin"_s, AdminPassword);
    form->LogInMenuItem->trigger();
    ASSERT_NE(state.CurrentOperator, nullptr);

    form->close();
    const QStringList events{u"admin: Logged On"_s, u"admin: Logged Off"_s, Software + u": Exit"_s};
    EXPECT_EQ(liveEvents(), events);
    EXPECT_EQ(fileEvents(), events);
}

TEST_F(MainWindowAccessFixture, OwnPasswordChangeIsSavedAndCountsAtTheNextLogin)
{
    ASSERT_NO_FATAL_FAILURE(start());
    answerLogin(u"admin"_s, AdminPassword);
    form->LogInMenuItem->trigger();
    ASSERT_NE(state.CurrentOperator, nullptr);

    test::whenModal<TEditOperatorForm>([](TEditOperatorForm &editor) {
        EXPECT_EQ(editor.windowTitle(), u"Edit Operator Code"_s);
        EXPECT_FALSE(editor.OperatorName->isEnabled());
        EXPECT_FALSE(editor.OperatorAccessLevel->isEnabled());
        editor.OperatorCode->clear();
        QTest::keyClicks(editor.OperatorCode, u"n3w-pass"_s);
        editor.OKButton->click();
    });
    form->ChangeOperatorCodeMenuItem->trigger();
    EXPECT_EQ(fileOperators(), (std::vector<Operator>{{u"admin"_s, u"n3w-pass"_s, 1}}));

    form->LogOutMenuItem->trigger();
    test::whenModal<TLoginBox>([](TLoginBox &box) {
        typeLogin(box, u"admin"_s, AdminPassword);
        EXPECT_TRUE(box.isVisible()) << "the old password still logs in";
        typeLogin(box, u"admin"_s, u"n3w-pass"_s);
    });
    form->LogInMenuItem->trigger();
    EXPECT_NE(state.CurrentOperator, nullptr);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, u"Incorrect name or code"_s);
}

// Help opened from the login box, and a contents window already open, stay
// with the main window when the box closes; while the box is open the help
// window stands on it.
TEST_F(MainWindowAccessFixture, HelpFromTheLoginBoxOutlivesTheBox)
{
    ASSERT_NO_FATAL_FAILURE(start());
    for (bool openBefore : {true, false}) {
        SCOPED_TRACE(openBefore ? "contents already open" : "no help window yet");
        THelpForm::closeAll();
        QCoreApplication::processEvents();
        if (openBefore)
            form->HelpContentsMenuItem->trigger();
        QPointer<THelpForm> help;
        test::whenModal<TLoginBox>([&help](TLoginBox &box) {
            box.HelpButton->click();
            help = THelpForm::instance();
            ASSERT_NE(help, nullptr);
            EXPECT_TRUE(help->isVisible());
            ASSERT_NE(help->windowHandle(), nullptr);
            EXPECT_EQ(help->windowHandle()->transientParent(), box.windowHandle());
            box.CancelButton->click();
        });
        form->LoginButton->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        ASSERT_NE(help, nullptr) << "the help window went with the login box";
        EXPECT_EQ(help->parentWidget(), form.get());
        EXPECT_TRUE(help->isVisible());
        EXPECT_EQ(help->HelpBrowser->source(), HelpPages::topicUrl(HelpPages::GettingStarted));
    }
    THelpForm::closeAll();
}

TEST_F(MainWindowAccessFixture, HelpAndAboutNeedNoLogin)
{
    ASSERT_NO_FATAL_FAILURE(start());

    form->HelpContentsMenuItem->trigger();
    QPointer<THelpForm> help = THelpForm::instance();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->HelpBrowser->source(), HelpPages::contentsUrl());
    help->hide();
    form->HelpButton->click();
    EXPECT_EQ(THelpForm::instance(), help.data());
    EXPECT_TRUE(help->isVisible());

    // Any key closes the about box.
    bool aboutShown = false;
    test::whenModal<TAboutBox>([&aboutShown](TAboutBox &box) {
        aboutShown = true;
        EXPECT_EQ(box.TitleLabel1->text(), u"Calvex Event Logger"_s);
        EXPECT_TRUE(box.VersionLabel->text().startsWith(u"Version "_s));
        QTest::keyClick(&box, Qt::Key_Space);
    });
    form->HelpAboutMenuItem->trigger();
    EXPECT_TRUE(aboutShown);
    EXPECT_EQ(state.CurrentOperator, nullptr);

    // Closing logged off: the help window goes, no "Logged Off" before "Exit".
    form->close();
    EXPECT_TRUE(!help || !help->isVisible());
    EXPECT_EQ(liveEvents(), QStringList{Software + u": Exit"_s});
    EXPECT_TRUE(messages.shown.isEmpty());
}

namespace {

// Presses on the focused widget with Shift, Ctrl and Alt held, as a keyboard
// sends them: the three modifier keys go down first and each letter comes
// with all three. QTest::keyClick would press and release the modifiers
// around every letter.
void typeHeld(const QString &word, Qt::KeyboardModifiers held)
{
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    Qt::KeyboardModifiers down;
    const std::pair<Qt::Key, Qt::KeyboardModifier> modifierKeys[] = {{Qt::Key_Shift, Qt::ShiftModifier},
                                                                     {Qt::Key_Control, Qt::ControlModifier},
                                                                     {Qt::Key_Alt, Qt::AltModifier}};
    for (const auto &[key, modifier] : modifierKeys) {
        if (!held.testFlag(modifier))
            continue;
        down |= modifier;
        QKeyEvent press(QEvent::KeyPress, key, down);
        QApplication::sendEvent(target, &press);
    }
    for (const QChar letter : word) {
        QKeyEvent press(QEvent::KeyPress, letter.unicode(), down);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, letter.unicode(), down);
        QApplication::sendEvent(target, &release);
    }
}

} // namespace

// The two hidden words typed into the focused live list reach the window's
// matcher only with Shift, Ctrl and Alt all held.
TEST_F(MainWindowAccessFixture, MaintenanceWordsFromTheFocusedLiveList)
{
    ASSERT_NO_FATAL_FAILURE(start());
    answerLogin(u"admin"_s, AdminPassword);
    form->LogInMenuItem->trigger();
    ASSERT_NE(state.CurrentOperator, nullptr);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->CurrentEvents->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form->CurrentEvents);
    messages.shown.clear();

    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    typeHeld(u"CLEARBUFFER"_s, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_TRUE(messages.shown.isEmpty());

    typeHeld(u"CLEARBUFFER"_s, all); // answered No
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.first().title, u"Clear Event Buffer"_s);

    bool asked = false;
    test::whenModal<TGetEventsForm>([&asked](TGetEventsForm &dialog) {
        asked = true;
        dialog.reject();
    });
    typeHeld(u"GETEVENTS"_s, all);
    EXPECT_TRUE(asked);
}
