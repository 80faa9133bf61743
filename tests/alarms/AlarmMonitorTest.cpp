/*
 * Feeds the alarm monitor filed events, connection changes, held-event counts and ticks, and
 * checks which alarms, notifications, sounds and mails come out. Time stands still unless a test
 * moves the clock, and waits such as the offline minutes and mail retries run out only at a tick()
 * after that. start() plays a restart: it builds a new store and monitor on the same folder, while
 * the fakes and their counts carry on. The last three tests run the real mail sender on shell
 * scripts in a temporary folder and pump the event loop until its answer arrives.
 */
#include "alarms/AlarmMonitor.h"
#include "AlarmFakes.h"
#include "FixedClock.h"
#include "PumpUntil.h"
#include "alarms/ProcessMailSender.h"
#include "common/FileOps.h"
#include "events/EventKinds.h"
#include "events/EventStruct.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace kvr;
using namespace kvr::test;
using namespace Qt::StringLiterals;

namespace {

// Tests move the clock by seconds from this moment. UTC keeps daylight-saving changes out of the
// sums.
const QDateTime Start(QDate(2026, 12, 18), QTime(2, 0), QTimeZone::utc());

// Controller and door count from 0 here, while alarms show them from 1. Two calls with the same
// arguments give the same event, which the monitor must recognise as a repeat; a different time
// makes it a new one. The text stays that of a forced door for any kind unless a test replaces it.
EventStruct event(uint8_t kind, int controller, int door, uint32_t time = 0x12345678)
{
    EventStruct e;
    e.Time = time;
    e.Kind = kind;
    e.Controller = uint8_t(controller);
    e.Door = uint8_t(door);
    e.EventText = QStringLiteral("Door Forced Open");
    e.DoorText = QStringLiteral("Front door");
    return e;
}

// One program's alarms on the test's folder; a second one (a restart)
// reads the same file.
class AlarmMonitorTest : public ::testing::Test {
protected:
    AlarmMonitorTest()
    {
        // The first flag alone is enough to list an alarm, as the door test below shows. A kind
        // without a rule here, such as DoorOpenTooLong, raises nothing until a test sets one.
        settings.rule(AlarmKind::DoorForcedOpen) = {true, true, true, true, {}};
        settings.rule(AlarmKind::LoggerOffline) = {true, true, false, true, {}};
        settings.rule(AlarmKind::EventsHeld) = {true, true, false, false, {}};
        settings.OfflineMinutes = 10;
        settings.MailTo = {QStringLiteral("guard@example.org")};
        // Comes after the rules, so that the monitor is built with them. Tests that change rules
        // call start() again for the same reason.
        start();
    }
    void start()
    {
        // The monitor works on *store, so it has to go before the next line replaces the store.
        monitor.reset();
        store = std::make_unique<AlarmStore>([this] { return dir.path(); }, FileOps::system());
        ASSERT_TRUE(store->load());
        // The same fakes are handed over each time, so a notification or mail repeated after a
        // restart shows up as a higher count.
        monitor = std::make_unique<AlarmMonitor>(settings, *store,
                                                 AlarmMonitor::Actions{&notifier, &sound, &mail}, clock);
    }

    // Members are destroyed from the bottom up: the monitor goes before the store, clock and fakes
    // it uses, and the folder goes last.
    QTemporaryDir dir;
    AlarmSettings settings;
    FixedClock clock{Start, QTimeZone::utc()};
    FakeNotifier notifier;
    FakeSound sound;
    FakeMailSender mail;
    std::unique_ptr<AlarmStore> store;
    std::unique_ptr<AlarmMonitor> monitor;
};

// What the alarm list shows in its door column: a door's number and name,
// nothing for what is about a keypad or a controller (the live list shows
// those without a door too).
TEST_F(AlarmMonitorTest, TheDoorOfAnAlarmIsADoorOrNothing)
{
    settings.rule(AlarmKind::KeypadLockout) = {true, false, false, false, {}};
    settings.rule(AlarmKind::DoorOpenTooLong) = {true, false, false, false, {}};
    settings.rule(AlarmKind::ControllerOffline) = {true, false, false, false, {}};
    start();
    const auto withDoorText = [](EventStruct e, const QString &eventText, const QString &doorText) {
        e.EventText = eventText;
        e.DoorText = doorText;
        return e;
    };
    // The door is the expected number counted from 1, or 0 for none. Event door 1 of the forced
    // door becomes 2, while the lockout also carries door 1 but must give 0 because it concerns a
    // keypad. The controllers all differ, so that each alarm can be found by its own.
    const struct {
        EventStruct event;
        int door;
        const char *text;
    } cases[] = {
        {withDoorText(event(DoorForcedOpenKind, 2, 1, 1), u"Door Forced Open Alarm"_s, u"Stair A"_s), 2,
         "Stair A"},
        {withDoorText(event(DoorOpenTooLongKind, 1, 0, 2), u"Door Open Too Long Alarm"_s, {}), 1, ""},
        {withDoorText(event(LockoutKind, 3, 1, 3), u"1 Minute Lockout"_s, {}), 0, ""},
        {withDoorText(event(ControllerOfflineKind, 4, 0, 4), u"Controller Offline"_s, {}), 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.event.EventText.toStdString());
        monitor->eventFiled(c.event);
        const auto &all = store->alarms();
        // Alarms keep the controller counted from 1, hence the + 1. Searching spares the test from
        // relying on the order of the list.
        const auto a = std::find_if(all.begin(), all.end(),
                                    [&](const Alarm &x) { return x.Controller == c.event.Controller + 1; });
        ASSERT_NE(a, all.end());
        EXPECT_EQ(a->Door, c.door);
        EXPECT_EQ(a->Text, QString::fromUtf8(c.text));
    }
}

TEST_F(AlarmMonitorTest, AForcedDoorIsNotifiedSoundedAndMailedOnceAcrossARestart)
{
    monitor->eventFiled(event(AccessKind, 0, 0));
    monitor->eventFiled(event(DoorOpenTooLongKind, 0, 0)); // a kind not chosen
    EXPECT_TRUE(notifier.shown.empty());

    monitor->eventFiled(event(DoorForcedOpenKind, 2, 1));
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].first, QStringLiteral("Door forced open"));
    // The event carries controller 2 and door 1, both counted from 0.
    EXPECT_TRUE(notifier.shown[0].second.contains(QStringLiteral("Controller 3, door 2")))
        << notifier.shown[0].second.toStdString();
    EXPECT_EQ(sound.played, 1);
    ASSERT_EQ(mail.sent.size(), 1u);
    EXPECT_EQ(mail.sent[0].To, settings.MailTo);
    EXPECT_EQ(monitor->unacknowledgedCount(), 1);
    // The fake answers inside send(), so the mail is already marked as sent when eventFiled()
    // returns.
    EXPECT_EQ(store->alarms()[0].Mail, AlarmMail::Sent);

    // The same event filed again (handed out twice, or refiled from the
    // pending records after a restart) is no new alarm.
    monitor->eventFiled(event(DoorForcedOpenKind, 2, 1));
    // After this the monitor knows of the alarm only from the file, so the repeat must be
    // recognised by what was stored.
    start();
    monitor->eventFiled(event(DoorForcedOpenKind, 2, 1));
    EXPECT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(mail.sent.size(), 1u);
    EXPECT_EQ(monitor->unacknowledgedCount(), 1);
    // Another second is another event.
    monitor->eventFiled(event(DoorForcedOpenKind, 2, 1, 0x12345679));
    EXPECT_EQ(mail.sent.size(), 2u);
}

// The collector raised and mailed the alarm; the window, taking the line
// over, gets the same event handed out again.
TEST_F(AlarmMonitorTest, AHandoverRaisesNothingTwice)
{
    AlarmStore windowStore([this] { return dir.path(); }, FileOps::system());
    // Loaded before the alarm exists. The two stores meet only in the folder's file, so the window
    // can learn of the alarm only by looking there again when its own event arrives.
    ASSERT_TRUE(windowStore.load());
    FakeNotifier windowNotifier;
    FakeMailSender windowMail;
    AlarmMonitor window(settings, windowStore, AlarmMonitor::Actions{&windowNotifier, &sound, &windowMail},
                        clock);

    monitor->eventFiled(event(DoorForcedOpenKind, 2, 1));
    window.eventFiled(event(DoorForcedOpenKind, 2, 1));
    EXPECT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(mail.sent.size(), 1u);
    EXPECT_TRUE(windowNotifier.shown.empty());
    EXPECT_TRUE(windowMail.sent.empty());
    EXPECT_EQ(window.unacknowledgedCount(), 1) << "listed in the window all the same";
}

TEST_F(AlarmMonitorTest, OnlyTheProgramThatMailsSendsAndNeverAClaimedMail)
{
    // Turning mail off stops only the mail; the alarm is still raised and notified.
    monitor->setMailEnabled(false);
    monitor->eventFiled(event(DoorForcedOpenKind, 0, 0));
    EXPECT_EQ(notifier.shown.size(), 1u);
    EXPECT_TRUE(mail.sent.empty());

    // A mail claimed by a program that stopped before it was sent is not
    // sent again by the next one.
    mail.results = {false};
    monitor->setMailEnabled(true);
    // The new time makes this a second event, which is mailed at once and fails. A retry is still
    // due when the restart comes.
    monitor->eventFiled(event(DoorForcedOpenKind, 0, 0, 0x22222222));
    ASSERT_EQ(mail.sent.size(), 1u);
    start();
    // An hour is far beyond the retry wait, so a mail that was still to be sent would go out at
    // this tick.
    clock.set(Start.addSecs(3600));
    monitor->tick(clock.now());
    EXPECT_EQ(mail.sent.size(), 1u);
    // Entry 0 is the alarm raised while mailing was off. This one stays claimed: the new monitor
    // can't know whether the mail went out, and leaving it prevents a second copy.
    EXPECT_EQ(store->alarms()[1].Mail, AlarmMail::Claimed);
}

TEST_F(AlarmMonitorTest, TheLoggerOfflineRaisesOneAlarmAfterItsMinutes)
{
    monitor->connectionChanged(false, Start);
    // The limit is 10 minutes, or 600 seconds, so 599 is the last second without an alarm.
    for (int s : {60, 300, 599}) {
        clock.set(Start.addSecs(s));
        monitor->tick(clock.now());
    }
    EXPECT_EQ(store->alarms().size(), 0u);
    clock.set(Start.addSecs(600));
    monitor->tick(clock.now());
    ASSERT_EQ(store->alarms().size(), 1u);
    EXPECT_EQ(store->alarms()[0].Kind, AlarmKind::LoggerOffline);
    // The alarm carries the time the connection was lost, not the time ten minutes later when it
    // was raised.
    EXPECT_EQ(store->alarms()[0].EventAt, Start);
    EXPECT_EQ(mail.sent.size(), 1u);
    clock.set(Start.addSecs(1800));
    monitor->tick(clock.now());
    // A restart during the same spell: the alarm is still open.
    start();
    // The new monitor is told of the loss at 1800 seconds, so by 3600 its ten minutes are long
    // over. Only the open alarm in the store keeps it from raising another.
    monitor->connectionChanged(false, clock.now());
    clock.set(Start.addSecs(3600));
    monitor->tick(clock.now());
    EXPECT_EQ(store->alarms().size(), 1u);
    EXPECT_EQ(notifier.shown.size(), 1u);

    // Back online, then off again: a new spell, a new alarm after its minutes.
    monitor->connectionChanged(true, clock.now());
    // Clearing closes the alarm but keeps it in the list, so the count below stays at 1 until the
    // new spell raises its own.
    EXPECT_TRUE(store->alarms()[0].Cleared);
    // The spell counts from the time passed in, not from the clock, which still stands at 3600.
    monitor->connectionChanged(false, Start.addSecs(4000));
    clock.set(Start.addSecs(4000 + 599));
    monitor->tick(clock.now());
    EXPECT_EQ(store->alarms().size(), 1u);
    clock.set(Start.addSecs(4000 + 600));
    monitor->tick(clock.now());
    EXPECT_EQ(store->alarms().size(), 2u);
}

TEST_F(AlarmMonitorTest, HeldEventsRaiseOneAlarmUntilTheyAreFiled)
{
    // Nothing held and no alarm open: there is nothing to raise or clear.
    monitor->heldEventsChanged(0);
    EXPECT_EQ(store->alarms().size(), 0u);
    monitor->heldEventsChanged(1);
    // The number may grow while the alarm is open; going from 1 to 5 is still the same spell.
    monitor->heldEventsChanged(5);
    ASSERT_EQ(store->alarms().size(), 1u);
    EXPECT_EQ(store->alarms()[0].Kind, AlarmKind::EventsHeld);
    start();
    // The restarted monitor must find the open alarm in the store instead of taking the 5 for a
    // new spell.
    monitor->heldEventsChanged(5);
    EXPECT_EQ(store->alarms().size(), 1u);
    monitor->heldEventsChanged(0);
    EXPECT_TRUE(store->alarms()[0].Cleared);
    // Moves on so that the second spell doesn't carry the same time as the first.
    clock.set(Start.addSecs(10));
    monitor->heldEventsChanged(2);
    EXPECT_EQ(store->alarms().size(), 2u);
}

TEST_F(AlarmMonitorTest, AFailingMailIsRetriedThenReportedOnce)
{
    // A single scripted result repeats, so each attempt fails.
    mail.results = {false};
    // The spy is tied to this monitor and must exist before the event, because the first attempt
    // is made inside eventFiled().
    QSignalSpy failed(monitor.get(), &AlarmMonitor::mailFailed);
    monitor->eventFiled(event(DoorForcedOpenKind, 0, 0));
    EXPECT_EQ(mail.sent.size(), 1u);
    monitor->tick(clock.now());
    EXPECT_EQ(mail.sent.size(), 1u) << "the retry waits";
    // The first attempt was made at the event, and the first rounds bring the retries. The later
    // rounds show that nothing more is sent once the attempts are used up.
    for (int minute = 1; minute <= 5; ++minute) {
        clock.set(Start.addSecs(minute * AlarmMonitor::MailRetrySeconds));
        monitor->tick(clock.now());
    }
    EXPECT_EQ(int(mail.sent.size()), AlarmMonitor::MailAttempts);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed[0][1].toString().contains(QStringLiteral("code 75")));
    // The failure is stored, so the restart below doesn't begin a new set of attempts.
    EXPECT_EQ(store->alarms()[0].Mail, AlarmMail::Failed);
    start();
    clock.set(Start.addSecs(3600));
    monitor->tick(clock.now());
    EXPECT_EQ(int(mail.sent.size()), AlarmMonitor::MailAttempts);
}

TEST_F(AlarmMonitorTest, AnAcknowledgementKeepsTheOperatorAndTime)
{
    monitor->eventFiled(event(DoorForcedOpenKind, 0, 0, 1));
    // Only the time differs, which is enough for a second alarm.
    monitor->eventFiled(event(DoorForcedOpenKind, 0, 0, 2));
    clock.set(Start.addSecs(90));
    EXPECT_TRUE(monitor->acknowledge({1}, QStringLiteral("Anna"), QStringLiteral("patrol sent")));
    // Alarm 1 is already acknowledged and 7 doesn't exist, so nothing changes and the answer is
    // false. Bert must not replace Anna, which is checked after the restart.
    EXPECT_FALSE(monitor->acknowledge({1, 7}, QStringLiteral("Bert"), {}));
    EXPECT_EQ(monitor->unacknowledgedCount(), 1);
    start();
    const Alarm *a = store->find(1);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->AckOperator, QStringLiteral("Anna"));
    EXPECT_EQ(a->AckAt, Start.addSecs(90));
    EXPECT_EQ(a->Remark, QStringLiteral("patrol sent"));
    EXPECT_EQ(monitor->unacknowledgedCount(), 1);
}

// The real sender with a stand-in for sendmail in the test's folder.
TEST(ProcessMailSender, RunsTheCommandWithoutAShellAndTheMessageOnItsInput)
{
    QTemporaryDir dir;
    const QString script = writeMailScript(dir, 0);
    ProcessMailSender sender(script + QStringLiteral(" -oi"));
    bool done = false, sent = false;
    // The subject holds a line break and a shell expression, and the body a line with a single
    // dot. Each would change the mail or run something if it were passed on as it is.
    sender.send({{QStringLiteral("guard@example.org"), QStringLiteral("b@example.org")},
                 QStringLiteral("Alarm\nBcc: evil@example.org; $(touch pwned)"),
                 QStringLiteral("line one\n.\nline three")},
                [&](bool ok, const QString &) {
                    done = true;
                    sent = ok;
                });
    ASSERT_TRUE(pumpUntil([&] { return done; }, 10000));
    EXPECT_TRUE(sent);
    const QString log = readMailLog(dir);
    // The command is split at the space, so -oi arrives as an argument of its own, with the
    // recipients after it.
    EXPECT_TRUE(log.startsWith(QStringLiteral("ARGS -oi guard@example.org b@example.org\n")))
        << log.toStdString();
    // The line break has become a space, so the rest stays part of the subject instead of starting
    // a Bcc header.
    EXPECT_TRUE(log.contains(QStringLiteral("\nSubject: Alarm Bcc: evil@example.org; $(touch pwned)\n")));
    EXPECT_FALSE(log.contains(QStringLiteral("\nBcc:")));
    // Sendmail can take a line with a single dot as the end of the message, so the dot is doubled.
    EXPECT_TRUE(log.contains(QStringLiteral("line one\n..\nline three")));
    // With no shell in between, the expression in the subject stays plain text and creates no
    // file.
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
}

TEST(ProcessMailSender, FailuresAndTimeOutsAreReported)
{
    QTemporaryDir dir;
    // Each case fails for its own reason, and why is a part of the expected error text. The third
    // has a working script, but its address begins with a dash and would read as an option, so the
    // address itself is refused.
    struct Case {
        QString command;
        QStringList to;
        const char *why;
    } cases[] = {
        {writeMailScript(dir, 75, 0, QStringLiteral("fails")), {QStringLiteral("a@example.org")}, "code 75"},
        {dir.filePath(QStringLiteral("missing")), {QStringLiteral("a@example.org")}, "could not be started"},
        {writeMailScript(dir, 0, 0, QStringLiteral("works")),
         {QStringLiteral("-oQ/tmp@example.org")},
         "not a mail address"},
        {QString(), {QStringLiteral("a@example.org")}, "no mail command"},
    };
    for (const Case &c : cases) {
        ProcessMailSender sender(c.command);
        // Starts as true, so the check below passes only if the callback really reported a
        // failure.
        bool done = false, sent = true;
        QString error;
        sender.send({c.to, QStringLiteral("s"), QStringLiteral("b")}, [&](bool ok, const QString &e) {
            done = true;
            sent = ok;
            error = e;
        });
        ASSERT_TRUE(pumpUntil([&] { return done; }, 10000)) << c.why;
        EXPECT_FALSE(sent);
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.why))) << error.toStdString();
    }
    // A command that hangs is killed after the time-out.
    ProcessMailSender slow(writeMailScript(dir, 0, 30, QStringLiteral("hangs")), 300);
    bool done = false, sent = true;
    QString error;
    slow.send({{QStringLiteral("a@example.org")}, QStringLiteral("s"), QStringLiteral("b")},
              [&](bool ok, const QString &e) {
                  done = true;
                  sent = ok;
                  error = e;
              });
    ASSERT_TRUE(pumpUntil([&] { return done; }, 10000));
    // Left alone, the script would end with code 0 after its 30 seconds and count as sent, so a
    // failure here can come only from the time-out.
    EXPECT_FALSE(sent);
    EXPECT_TRUE(error.contains(QStringLiteral("in time")));
}

// The whole road with the real sender: a failing command is run three
// times, a minute apart, and reported once.
TEST_F(AlarmMonitorTest, AFailingMailCommandIsRunThreeTimesThenReportedOnce)
{
    ProcessMailSender sender(writeMailScript(dir, 1));
    // Built directly, because start() would plug in the fake mail sender. The store stays the
    // same.
    monitor = std::make_unique<AlarmMonitor>(settings, *store,
                                             AlarmMonitor::Actions{&notifier, &sound, &sender}, clock);
    QSignalSpy failed(monitor.get(), &AlarmMonitor::mailFailed);
    monitor->eventFiled(event(DoorForcedOpenKind, 0, 0));
    for (int minute = 1; minute <= 4; ++minute) {
        ASSERT_TRUE(pumpUntil(
            [&] {
                // The script writes its log line before it exits, so the line alone doesn't mean
                // the failure has been reported; the sender must also have no process left. Rounds
                // 1 to 3 wait for that many runs, and round 4 still for 3, as no fourth is
                // expected.
                return readMailLog(dir).count(QStringLiteral("ARGS")) >= std::min(minute, 3) &&
                       !sender.findChild<QProcess *>();
            },
            10000));
        clock.set(Start.addSecs(minute * AlarmMonitor::MailRetrySeconds));
        monitor->tick(clock.now());
    }
    ASSERT_TRUE(pumpUntil([&] { return failed.count() > 0; }, 10000));
    // The event made the first run and the ticks of minutes 1 and 2 the other two; those of
    // minutes 3 and 4 must add none.
    EXPECT_EQ(readMailLog(dir).count(QStringLiteral("ARGS")), 3);
    EXPECT_EQ(failed.count(), 1);
}

} // namespace
