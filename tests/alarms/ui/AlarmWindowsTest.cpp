// The alarm windows from the keyboard, and the main window raising and
// mailing an alarm from the simulated logger's traffic.
#include "../../access/ui/ModalScript.h"
#include "../AlarmFakes.h"
#include "FakeMessageService.h"
#include "FixedClock.h"
#include "PumpUntil.h"
#include "ScriptedFileDialogs.h"
#include "alarms/AlarmListModel.h"
#include "alarms/AlarmStore.h"
#include "alarms/ui/AlarmHandlers.h"
#include "alarms/ui/TAlarmListForm.h"
#include "alarms/ui/TAlarmSettingsForm.h"
#include "app/ui/TMainForm.h"
#include "common/AppState.h"
#include "common/FileOps.h"
#include "common/IniFile.h"
#include "events/EventKinds.h"
#include "events/EventStruct.h"
#include "link/SimProcess.h"
#include "site/SiteData.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

using namespace kvr;
using namespace kvr::test;

namespace {

// The fixed clock stands at this time, so times taken from it can be compared exactly.
const QDateTime Start(QDate(2026, 12, 18), QTime(2, 0), QTimeZone::utc());

// The controller counts from 0 here, as in the events of the logger, so forced(1, 0) shows up as
// controller 1.
EventStruct forced(uint32_t time, int controller)
{
    EventStruct e;
    e.Time = time;
    e.Kind = DoorForcedOpenKind;
    e.Controller = uint8_t(controller);
    e.DoorText = QStringLiteral("Front door");
    return e;
}

// The handlers keep pointers to the fakes and are given references to the other members, so they
// are declared last and destroyed first. The folder comes first and outlives everything that uses
// its files.
struct AlarmWindows : ::testing::Test {
    QTemporaryDir dir;
    AppState state;
    FakeMessageService messages;
    ScriptedFileDialogs dialogs;
    FixedClock clock{Start, QTimeZone::utc()};
    std::unique_ptr<IniFile> ini;
    FakeNotifier notifier;
    FakeSound sound;
    FakeMailSender mail;
    // Read through a hook whenever the handlers ask, so a test can log the operator off by
    // clearing it.
    QString operatorName = QStringLiteral("Anna");
    std::unique_ptr<AlarmHandlers> handlers;

    void SetUp() override
    {
        state.AppDir = dir.path() + u'/';
        QFile f(dir.filePath(QStringLiteral("KVR.INI")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only a forced door raises an alarm, and its only action is a notification.
        f.write("[Alarms]\r\nDoorForcedOpen=1\r\nDoorForcedOpenActions=Notify\r\n");
        f.close();
        ini = std::make_unique<IniFile>(f.fileName());
        AlarmHandlers::Hooks hooks;
        hooks.operatorName = [this] { return operatorName; };
        hooks.notifier = &notifier;
        hooks.sound = &sound;
        hooks.mail = &mail;
        // The settings file must be written and its IniFile made before this, because the context
        // takes *ini.
        handlers = std::make_unique<AlarmHandlers>(
            AlarmHandlers::Context{state, messages, dialogs, clock, *ini, nullptr}, hooks);
    }
};

TEST_F(AlarmWindows, AlarmsAreAcknowledgedByKeyboardAlone)
{
    std::vector<int> counts;
    QObject::connect(handlers.get(), &AlarmHandlers::unacknowledgedChanged, handlers.get(),
                     [&](int n) { counts.push_back(n); });
    // The three events raise alarms 1 to 3, for controllers 1 to 3. Each adds a notification and
    // reports the new count.
    handlers->monitor().eventFiled(forced(1, 0));
    handlers->monitor().eventFiled(forced(2, 1));
    handlers->monitor().eventFiled(forced(3, 2));
    EXPECT_EQ(notifier.shown.size(), 3u);
    EXPECT_EQ(counts.back(), 3);

    handlers->AlarmsMenuItemClick();
    TAlarmListForm *w = handlers->listWindow();
    ASSERT_TRUE(w);
    // Focus and mnemonics work only in an active window, so the keys wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_EQ(QApplication::focusWidget(), w->AlarmList);
    ASSERT_EQ(w->AlarmList->model()->rowCount(), 3);
    // Column 2 is the controller. Row 0 showing 3 means the last event is on top, so row 1 is
    // alarm 2.
    EXPECT_EQ(w->AlarmList->model()->index(0, 2).data().toString(), QStringLiteral("3")) << "newest first";

    // The second row, a remark, Enter.
    QTest::keyClick(w->AlarmList, Qt::Key_Down);
    QTest::keyClick(w, Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), w->RemarkEdit);
    QTest::keyClicks(w->RemarkEdit, QStringLiteral("door closed again"));
    // Return in the remark field acknowledges the selected alarm with the text typed.
    QTest::keyClick(w->RemarkEdit, Qt::Key_Return);
    const Alarm *second = handlers->monitor().store().find(2);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->Acknowledged);
    EXPECT_EQ(second->AckOperator, QStringLiteral("Anna"));
    EXPECT_EQ(second->Remark, QStringLiteral("door closed again"));
    // The acknowledgement takes its time from the injected clock, which never moves.
    EXPECT_EQ(second->AckAt, Start);
    EXPECT_EQ(counts.back(), 2);
    EXPECT_TRUE(w->RemarkEdit->text().isEmpty());

    // Acknowledge All, by its mnemonic.
    QTest::keyClick(w, Qt::Key_L, Qt::AltModifier);
    // Qt animates a button pressed by its mnemonic and the click follows a moment later, so the
    // result is awaited instead of read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return handlers->unacknowledgedCount() == 0; }));
    EXPECT_EQ(counts.back(), 0);
    EXPECT_TRUE(w->AlarmList->model()->index(0, 4).data().toString().startsWith(
        QStringLiteral("Acknowledged by Anna")));

    // Export CSV by its mnemonic.
    dialogs.saveAnswer = dir.filePath(QStringLiteral("alarms"));
    QTest::keyClick(w, Qt::Key_E, Qt::AltModifier);
    QFile csv(dir.filePath(QStringLiteral("alarms.csv")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return csv.exists(); }));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    // The literal is split after the byte order mark because D and a are hex digits: in one piece,
    // the last escape would run on into the word Date.
    EXPECT_EQ(lines[0], QByteArray("\xEF\xBB\xBF"
                                   "Date & Time,Alarm,Controller,Door,State,Remark\r"));
    EXPECT_EQ(lines.size(), 5); // heading, three rows, nothing after the last CR LF
    EXPECT_TRUE(lines[2].endsWith(",door closed again\r")) << lines[2].toStdString();

    // The window may delete itself when it closes. The QPointer turns null then, so the check
    // accepts a deleted window as well as a hidden one.
    QPointer<TAlarmListForm> guard(w);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(!guard || !guard->isVisible());
}

TEST_F(AlarmWindows, NobodyLoggedInAcknowledgesNothing)
{
    handlers->monitor().eventFiled(forced(1, 0));
    // The alarm is filed first and the name cleared afterwards, so the alarm is there but nobody
    // can sign for it.
    operatorName.clear();
    handlers->AlarmsMenuItemClick();
    TAlarmListForm *w = handlers->listWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    // Return on the list would acknowledge the selected alarm. Without an operator it brings one
    // message and the alarm stays open.
    QTest::keyClick(w->AlarmList, Qt::Key_Return);
    EXPECT_EQ(handlers->unacknowledgedCount(), 1);
    ASSERT_EQ(messages.shown.size(), 1);
    w->close();
}

TEST_F(AlarmWindows, SettingsAreChosenByKeyboardAndKeptInTheSettingsFile)
{
    // The script is set up before the menu call because that call does not return until the modal
    // window has closed.
    whenModal<TAlarmSettingsForm>([](TAlarmSettingsForm &form) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_K, Qt::AltModifier); // Keypad lockout on
        // The mnemonic's click arrives with a delay. Tabbing on before the box is checked could
        // start from the wrong state.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.Rows[2].Enabled->isChecked(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // Notify
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Sound is passed over without a Space, which is why the third value expected below is
        // false.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // Sound
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // Mail
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // Doors
        // Typed counting from 1, so 2.1 is kept as the pair {2, 1}.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2.1"));
        QTest::keyClick(&form, Qt::Key_T, Qt::AltModifier); // Mail to
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("guard@example.org"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    handlers->AlarmSettingsMenuItemClick();
    // A second IniFile on the same path shows that the choice reached the file and not just the
    // running program.
    IniFile again(ini->path());
    const AlarmSettings s = AlarmSettings::read(again);
    const AlarmRule expected{true, true, false, true, {{2, 1}}};
    EXPECT_EQ(s.rule(AlarmKind::KeypadLockout), expected);
    EXPECT_EQ(s.MailTo, QStringList{QStringLiteral("guard@example.org")});
    EXPECT_TRUE(s.rule(AlarmKind::DoorForcedOpen).Enabled) << "the rest as it was";
    EXPECT_EQ(handlers->monitor().settings(), s) << "in force at once";

    // A recipient that is no plain address keeps the window open; Escape
    // leaves everything as it was.
    whenModal<TAlarmSettingsForm>([this](TAlarmSettingsForm &form) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_T, Qt::AltModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("; -oQ/tmp/x@example.org"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(form.isVisible());
        // The first pass showed no message, so this one belongs to the refused recipient.
        EXPECT_EQ(messages.shown.size(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    handlers->AlarmSettingsMenuItemClick();
    // Compared with the settings after the first pass: neither the refused Return nor the Escape
    // changed them.
    EXPECT_EQ(handlers->monitor().settings(), s);
}

TEST_F(AlarmWindows, ADoorThatIsNoneKeepsTheSettingsOpen)
{
    whenModal<TAlarmSettingsForm>([this](TAlarmSettingsForm &form) {
        // Row 0 is the forced door. 1.2 is a door and 9.1 is not; parseDoors would silently drop
        // the second, but the window refuses the whole entry and names it.
        form.Rows[0].Doors->setText(QStringLiteral("1.2; 9.1"));
        QTest::keyClick(&form, Qt::Key_Return);
        EXPECT_TRUE(form.isVisible());
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("9.1")));
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    handlers->AlarmSettingsMenuItemClick();
    // After Escape not even the valid 1.2 has been taken over.
    EXPECT_TRUE(handlers->monitor().settings().rule(AlarmKind::DoorForcedOpen).Doors.isEmpty());
}

// The real window on the simulated logger: a forced door in its traffic
// reaches the alarm file, the status bar and the mail command once.
TEST(AlarmsOnTheSimulator, AForcedDoorIsListedAndMailedOnce)
{
    SimProcess sim;
    ASSERT_TRUE(sim.start({QStringLiteral("--no-pace"), QStringLiteral("--op-scale"), QStringLiteral("0")}))
        << sim.error().toStdString();
    QTemporaryDir dir;
    const QString script = writeMailScript(dir, 0);
    QFile ini(dir.filePath(QStringLiteral("KVR.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The port entry leads the window to the simulator's link, and the mail command is the script
    // whose log is read below. Automatic checking is off, so the events are fetched when the test
    // triggers the menu item.
    ini.write("[Main]\r\nComPort=100\r\nAutoCheck=0\r\n[Ports]\r\nExtra=" + sim.linkPath().toLocal8Bit() +
              "\r\n[Alarms]\r\nDoorForcedOpen=1\r\nDoorForcedOpenActions=Mail\r\nMailCommand=" +
              script.toLocal8Bit() + " -oi\r\nMailTo=guard@example.org\r\n");
    ini.close();
    AppState state;
    state.AppDir = dir.path() + u'/';
    auto site = std::make_unique<SiteData>();
    FakeMessageService messages;
    ScriptedFileDialogs dialogs;
    SystemClock clock;
    auto form = std::make_unique<TMainForm>(MainContext{state, *site, messages, dialogs, clock});
    form->show();
    // Events can be fetched once the logger is online, so the test pumps the event loop for up to
    // ten seconds until it is.
    ASSERT_TRUE(pumpUntil([&] { return state.Online; }, 10000));

    QString failure;
    sim.command(QStringLiteral("inject forced ctrl=3 door=1"), &failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    QElapsedTimer fetched;
    fetched.start();
    form->GetNewEventsMenuItem->trigger();
    // The script's END line marks a finished mail command; waiting for less could read half a log.
    ASSERT_TRUE(pumpUntil([&] { return readMailLog(dir).contains(QStringLiteral("END")); }, 20000));
    // A figure for the record, not a limit: the machine may be busy.
    RecordProperty("fetch_to_mail_ms", int(fetched.elapsed()));
    std::printf("from Get New Events to the mail command's end: %lld ms\n", fetched.elapsed());
    // Fetched again, the same event raises nothing new.
    form->GetNewEventsMenuItem->trigger();
    // There is nothing to wait for when no second mail is expected, so a fixed half second gives a
    // wrong one time to appear in the log.
    QTest::qWait(500);
    const QString log = readMailLog(dir);
    EXPECT_EQ(log.count(QStringLiteral("ARGS -oi guard@example.org")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Subject: Alarm: Door forced open - Controller 3, door 1")));
    EXPECT_EQ(form->AlarmCountLabel->text(), QStringLiteral("1 alarm"));
    EXPECT_TRUE(form->AlarmCountLabel->isVisibleTo(form.get()));
    // The window is closed and destroyed before the file is read by a separate store, so the
    // checks below rest on what the program left on disk.
    form->close();
    form.reset();

    AlarmStore store([&] { return dir.path(); }, FileOps::system());
    ASSERT_TRUE(store.load());
    ASSERT_EQ(store.alarms().size(), 1u);
    EXPECT_EQ(store.alarms()[0].Mail, AlarmMail::Sent);
    // Alarms count controllers from 1, so the 3 given to the simulator comes back unchanged.
    EXPECT_EQ(store.alarms()[0].Controller, 3);
}

} // namespace
