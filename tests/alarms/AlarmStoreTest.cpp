/*
 * Tests the alarm file as a log that several stores append to and read back. Each test makes its
 * stores on one temporary folder, so a later store plays the restarted program and two stores side
 * by side play two running programs. A store is loaded before it is used; raising, acknowledging,
 * clearing and mail results then go to the file, and another store sees them through load, refresh
 * or its own next change. Damage is made by rewriting the file's bytes between two stores.
 */
#include "alarms/AlarmStore.h"
#include "common/FileOps.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kvr;

namespace {

class AlarmStoreTest : public ::testing::Test {
protected:
    // Returns a fresh store with nothing loaded, so what it shows after load() came from the file.
    // The folder is given as a callback into m_dir.
    AlarmStore store()
    {
        return AlarmStore([this] { return m_dir.path(); }, FileOps::system());
    }
    static Alarm alarm(const QString &key, AlarmKind kind = AlarmKind::DoorForcedOpen)
    {
        Alarm a;
        a.Key = key;
        a.Kind = kind;
        // The event at 03:00:04 with an offset of 3600 seconds is 02:00:04 UTC, one second before
        // RaisedAt. The differing offsets show whether the file keeps them.
        a.RaisedAt = QDateTime(QDate(2026, 12, 18), QTime(2, 0, 5), QTimeZone::utc());
        a.EventAt = QDateTime(QDate(2026, 12, 18), QTime(3, 0, 4), QTimeZone(3600));
        a.Controller = 3;
        a.Door = 1;
        // Tab, backslash and line break would upset a line-based file if written raw, so the text
        // must be escaped and restored.
        a.Text = QStringLiteral("Front\tdoor\\back\nside");
        return a;
    }
    QByteArray fileBytes() const
    {
        QFile f(m_dir.filePath(AlarmStore::fileName()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QByteArray &bytes) const
    {
        QFile f(m_dir.filePath(AlarmStore::fileName()));
        // A failed assertion leaves this helper, not the calling test. Opening with WriteOnly
        // drops the old content first.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir m_dir;
};

TEST_F(AlarmStoreTest, AlarmsAndAcknowledgementsSurviveARestart)
{
    {
        AlarmStore s = store();
        ASSERT_TRUE(s.load());
        Alarm a = alarm(QStringLiteral("E1"));
        Alarm b = alarm(QStringLiteral("O2"), AlarmKind::LoggerOffline);
        // raise() fills in the number on the caller's alarm, which is why a and b are not const.
        ASSERT_TRUE(s.raise(a));
        ASSERT_TRUE(s.raise(b));
        EXPECT_EQ(a.Id, 1);
        EXPECT_EQ(b.Id, 2);
        EXPECT_FALSE(s.raise(a)) << "a key already in the file";
        ASSERT_TRUE(
            s.acknowledge(1, QStringLiteral("Anna"), a.RaisedAt.addSecs(60), QStringLiteral("checked\tit")));
        // A second acknowledgement is refused, so Anna's name and remark are still there after the
        // reload.
        EXPECT_FALSE(s.acknowledge(1, QStringLiteral("Bert"), a.RaisedAt.addSecs(90), {}));
        ASSERT_TRUE(s.clear(2, a.RaisedAt.addSecs(120)));
        ASSERT_TRUE(s.setMail(1, AlarmMail::Failed, QStringLiteral("code 75")));
        // Alarm 2 was cleared but not acknowledged, so it still counts: two raised less one
        // acknowledged leaves 1.
        EXPECT_EQ(s.unacknowledgedCount(), 1);
    }
    AlarmStore s = store();
    ASSERT_TRUE(s.load());
    ASSERT_EQ(s.alarms().size(), 2u);
    const Alarm &a = s.alarms()[0];
    const Alarm expected = alarm(QStringLiteral("E1"));
    EXPECT_EQ(a.Key, expected.Key);
    EXPECT_EQ(a.Text, expected.Text);
    EXPECT_EQ(a.EventAt, expected.EventAt);
    // QDateTime compares moments in time, so the equality above would hold with another offset
    // too.
    EXPECT_EQ(a.EventAt.offsetFromUtc(), 3600);
    EXPECT_EQ(a.RaisedAt, expected.RaisedAt);
    EXPECT_EQ(a.Controller, 3);
    EXPECT_EQ(a.Door, 1);
    EXPECT_TRUE(a.Acknowledged);
    EXPECT_EQ(a.AckOperator, QStringLiteral("Anna"));
    EXPECT_EQ(a.Remark, QStringLiteral("checked\tit"));
    EXPECT_EQ(a.Mail, AlarmMail::Failed);
    EXPECT_EQ(a.MailError, QStringLiteral("code 75"));
    EXPECT_TRUE(s.hasKey(QStringLiteral("O2")));
    EXPECT_TRUE(s.alarms()[1].Cleared);
    EXPECT_EQ(s.openAlarm(AlarmKind::LoggerOffline), nullptr);
    Alarm c = alarm(QStringLiteral("E3"));
    ASSERT_TRUE(s.raise(c));
    EXPECT_EQ(c.Id, 3) << "numbers go on after the restart";
}

TEST_F(AlarmStoreTest, ATornOrSpoiltLineIsLeftOutAndTheNextAppendIsWhole)
{
    {
        AlarmStore s = store();
        ASSERT_TRUE(s.load());
        Alarm a = alarm(QStringLiteral("E1"));
        Alarm b = alarm(QStringLiteral("E2"));
        ASSERT_TRUE(s.raise(a));
        ASSERT_TRUE(s.raise(b));
    }
    QByteArray bytes = fileBytes();
    // The index just past the first line break, where the second line begins.
    const qsizetype second = bytes.indexOf('\n') + 1;
    // Whichever character stands there, it is replaced by a different one, so the line is certain
    // to change.
    bytes[second + 12] = bytes[second + 12] == 'x' ? 'y' : 'x'; // a spoilt second line
    // Ten bytes without a line break, as left by a write that stopped midway. Had it counted,
    // alarm 1 would read as acknowledged.
    bytes +=
        AlarmStore::encodeLine({QStringLiteral("K"), QStringLiteral("1"), QStringLiteral("Anna"), {}, {}})
            .first(10); // a torn third
    writeFile(bytes);

    AlarmStore s = store();
    ASSERT_TRUE(s.load());
    ASSERT_EQ(s.alarms().size(), 1u);
    EXPECT_FALSE(s.alarms()[0].Acknowledged);
    EXPECT_TRUE(fileBytes().endsWith('\n')) << "the torn line is cut away";
    // If the torn bytes were still at the end, this line would be joined to them and lost on the
    // next load.
    ASSERT_TRUE(s.acknowledge(1, QStringLiteral("Anna"), QDateTime::currentDateTimeUtc(), {}));
    AlarmStore again = store();
    ASSERT_TRUE(again.load());
    EXPECT_TRUE(again.alarms()[0].Acknowledged);
}

TEST_F(AlarmStoreTest, WhatTheOtherProgramAppendedIsReadOnRefresh)
{
    AlarmStore window = store();
    AlarmStore collector = store();
    ASSERT_TRUE(window.load());
    ASSERT_TRUE(collector.load());
    EXPECT_FALSE(window.refresh()) << "no file yet: nothing new";
    Alarm a = alarm(QStringLiteral("E1"));
    ASSERT_TRUE(collector.raise(a));
    EXPECT_TRUE(window.refresh());
    ASSERT_EQ(window.alarms().size(), 1u);
    ASSERT_TRUE(window.acknowledge(1, QStringLiteral("Anna"), QDateTime::currentDateTimeUtc(), {}));
    // The collector sees the acknowledgement, and its own next alarm does
    // not take a number already used.
    Alarm b = alarm(QStringLiteral("E2"));
    // The collector has not called refresh(). raise() itself has to take in the window's line
    // first, which the next checks show.
    ASSERT_TRUE(collector.raise(b));
    EXPECT_EQ(b.Id, 2);
    EXPECT_TRUE(collector.find(1)->Acknowledged);
    EXPECT_FALSE(collector.raise(a)) << "raised once, by whichever program";
}

} // namespace
