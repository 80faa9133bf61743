/*
 * Checks how events become records in log files, from the choice of file name to the bytes on disk
 * and back. A record's time and kind select a day file or, for software events, a month file;
 * AppendEventToFile encodes the record and adds it there, and DayFileRecord::read takes records
 * back in order until one is incomplete. The file tests share a fixture with a temporary folder
 * and a fake message service, which shows whether a failure was reported by a notice or by a
 * message that waits.
 */
#include "collection/EventLogFile.h"
#include "events/LogFileSelection.h"
#include "collection/EventLog.h"

#include "common/AppState.h"
#include "common/LoggerTime.h"

#include "events/DayFileRecord.h"
#include "support/FakeMessageService.h"
#include "support/FixedClock.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

const QTimeZone Berlin("Europe/Berlin");

// Seconds are fixed at 0 and the hour defaults to noon, away from the change of day. The date is
// not checked here, so tests can pass days such as 31 April.
uint32_t stamp(int y, int mo, int d, int h = 12, int mi = 0, bool dst = false)
{
    return LoggerTime::compose({y, mo, d, h, mi, 0, dst});
}

TEST(EventLogTest, TheLoggerComingAndGoingIsASoftwareEventWithItsSeries)
{
    const EventStruct online = EventLog::connectionEvent(true, u"3b"_s);
    EXPECT_EQ(online.Kind, SoftwareEventKind);
    EXPECT_EQ(online.EventText, u"KVR1 series 3b"_s);
    EXPECT_EQ(online.ActionText, u"Online"_s);
    // Without a series the text is the bare name, with no " series " left dangling.
    const EventStruct offline = EventLog::connectionEvent(false, {});
    EXPECT_EQ(offline.Kind, SoftwareEventKind);
    EXPECT_EQ(offline.EventText, u"KVR1"_s);
    EXPECT_EQ(offline.ActionText, u"Offline"_s);
}

// Time counts seconds from 1 January 2015: 86400 is one day later, and 2678400 is 31 days, so 1
// February. With the summer time mark 60 minutes are added before the date is taken, which moves
// 23:30 on 10 July to 00:30 on 11 July. The marked 22:00 on 31 March becomes 23:00 and so stays in
// March's file.
TEST(EventLogFileNameTest, NamesComeFromTheConvertedLocalDate)
{
    struct Case {
        uint32_t time;
        uint8_t kind;
        const char *name;
    };
    const Case cases[] = {
        {0, 1, "EL150101.KVR"},
        {86400, 1, "EL150102.KVR"},
        {2678400, 1, "EL150201.KVR"},
        {stamp(2024, 7, 10, 23, 30, true), 1, "EL240711.KVR"}, // mark + 60 minutes: next day
        {stamp(2024, 7, 10, 23, 30, false), 1, "EL240710.KVR"},
        {stamp(2016, 4, 31), 5, "EL160501.KVR"}, // 31 April is 1 May
        {stamp(2015, 2, 31), 1, "EL150303.KVR"},
        {stamp(2026, 3, 7), 9, "EL260307.KVR"},
        {stamp(2026, 3, 7), SoftwareEventKind, "EL260300.KVR"}, // software events: one file a month
        {stamp(2026, 3, 1, 0, 0), SoftwareEventKind, "EL260300.KVR"},
        {stamp(2026, 3, 31, 22, 0, true), SoftwareEventKind, "EL260300.KVR"},
        {stamp(2026, 3, 15), LoggerEventKind, "EL260315.KVR"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LogFileSelection::fileNameOf(c.time, c.kind, Berlin, 60), QString::fromLatin1(c.name)) << c.name;
}

class EventLogFileTest : public ::testing::Test {
protected:
    // The log is built before AppDir is set below, so these tests rely on it looking up the folder
    // when it appends.
    EventLogFileTest() : clock(QDateTime::currentDateTimeUtc(), Berlin), log(state, messages, clock)
    {
        state.AppDir = dir.path() + u'/';
    }
    // A file that cannot be opened gives empty bytes, so a comparison with an encoded record
    // fails.
    QByteArray fileBytes(const QString &name) const
    {
        QFile f(dir.filePath(u"logs/"_s + name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QList<EventStruct> readAll(QIODevice &file)
    {
        QList<EventStruct> records;
        EventStruct e;
        while (DayFileRecord::read(file, e))
            records.append(e);
        EXPECT_EQ(e, EventStruct{}); // the failed read leaves a cleared record
        return records;
    }

    QTemporaryDir dir;
    AppState state;
    test::FakeMessageService messages;
    test::FixedClock clock;
    // Declared last because it is constructed from the state, messages and clock above, and is
    // destroyed before them.
    EventLogFile log;
};

// A record is a 7-byte head (time with the low byte first, controller, door, kind) and then the
// event, action and door texts, each behind one length byte. Without texts that makes 10 bytes.
TEST_F(EventLogFileTest, RecordLayout)
{
    EventStruct empty;
    empty.Time = 0x80000102u;
    empty.Controller = 7;
    empty.Door = 1;
    empty.Kind = 12;
    EXPECT_EQ(DayFileRecord::encode(empty), QByteArray("\x02\x01\x00\x80\x07\x01\x0c\0\0\0", 10));

    EventStruct texts = empty;
    texts.EventText = u"Jos\u00e9"_s;
    texts.ActionText = u"\u20ac"_s;
    texts.DoorText = u"Front"_s;
    // Characters take one byte each in Windows-1252, where the euro sign is 0x80. The size is 7 +
    // 1 + 4 + 1 + 1 + 1 + 5 = 20. "Front" stands in a literal of its own because F is a hex digit
    // and would be read as part of \x05.
    EXPECT_EQ(DayFileRecord::encode(texts), QByteArray("\x02\x01\x00\x80\x07\x01\x0c\x04Jos\xe9\x01\x80\x05"
                                                       "Front",
                                                       20));

    // One length byte can count to 255 at most, so 300 characters are cut to 255 and the length,
    // byte 7, agrees with what follows.
    EventStruct tooLong;
    tooLong.EventText = QString(300, u'x');
    const QByteArray record = DayFileRecord::encode(tooLong);
    EXPECT_EQ(record.size(), 10 + 255);
    EXPECT_EQ(uint8_t(record[7]), 255);
}

TEST_F(EventLogFileTest, AppendCreatesTheFolderAndReadsBackInOrder)
{
    EventStruct door{stamp(2026, 3, 7, 9, 15), 2, 1, 1, u"Ren\u00e9e"_s, u"Access Granted"_s,
                     u"Front \u20ac"_s};
    // Falls on the same day as the other two, but its kind sends it to the month file; the day
    // file must hold only door and empty, in that order.
    EventStruct start{stamp(2026, 3, 7, 9, 0, true),     0,          0,        SoftwareEventKind,
                      u"Calvex Event Logger Software"_s, u"Start"_s, QString()};
    EventStruct empty{stamp(2026, 3, 7, 10, 0), 0, 0, 7, {}, {}, {}};

    ASSERT_FALSE(QDir(dir.filePath(u"logs"_s)).exists());
    EXPECT_TRUE(log.AppendEventToFile(door));
    EXPECT_TRUE(log.AppendEventToFile(start));
    EXPECT_TRUE(log.AppendEventToFile(empty));
    EXPECT_TRUE(messages.shown.isEmpty());

    QFile day(dir.filePath(u"logs/EL260307.KVR"_s));
    ASSERT_TRUE(day.open(QIODevice::ReadOnly));
    EXPECT_EQ(readAll(day), (QList<EventStruct>{door, empty}));
    // Nothing follows the last record: the file has no trailer or padding.
    EXPECT_EQ(fileBytes(u"EL260307.KVR"_s).right(10), DayFileRecord::encode(empty));

    QFile month(dir.filePath(u"logs/EL260300.KVR"_s));
    ASSERT_TRUE(month.open(QIODevice::ReadOnly));
    EXPECT_EQ(readAll(month), QList<EventStruct>{start});
}

TEST_F(EventLogFileTest, TruncatedLastRecordEndsTheReading)
{
    const EventStruct a{1, 0, 0, 1, u"A"_s, u"B"_s, u"C"_s};
    const EventStruct b{2, 1, 1, 2, u"Second"_s, u"x"_s, QString()};
    const QByteArray whole = DayFileRecord::encode(a) + DayFileRecord::encode(b) + DayFileRecord::encode(a);
    // The records take 13, 17 and 13 bytes, so the last one starts at 30 and the cuts fall at 33,
    // 39 and 42. The two before it must still be read.
    const qsizetype lastStart = whole.size() - DayFileRecord::encode(a).size();
    // Cut inside the head, inside a length byte's text and just before the last byte.
    for (const qsizetype cut : {lastStart + 3, lastStart + 9, qsizetype(whole.size() - 1)}) {
        QByteArray bytes = whole.left(cut);
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        EXPECT_EQ(readAll(buffer), (QList<EventStruct>{a, b})) << cut;
    }
    QByteArray nothing;
    QBuffer buffer(&nothing);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // Filled in every field, so that the comparison below proves the failed read cleared it.
    EventStruct e{5, 5, 5, 5, u"x"_s, u"y"_s, u"z"_s};
    EXPECT_FALSE(DayFileRecord::read(buffer, e));
    EXPECT_EQ(e, EventStruct{});
}

TEST_F(EventLogFileTest, AFolderThatCannotBeCreatedFailsWithOneNotice)
{
    // A plain file stands where the folder should be.
    QFile blocker(dir.filePath(u"logs"_s));
    // Opening for writing creates the empty file that keeps a folder of the same name from being
    // made.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_FALSE(log.AppendEventToFile({stamp(2026, 3, 7), 0, 0, 1, u"A"_s, {}, {}}));
    EXPECT_TRUE(messages.shown.isEmpty()) << "nothing waits for a click";
    // Stops the test here if there is no notice, since the next lines index the first one.
    ASSERT_EQ(messages.notices.size(), 1);
    EXPECT_EQ(messages.notices[0].title, u"Error"_s);
    EXPECT_EQ(messages.notices[0].text, u"Error writing event to file\r\rEL260307.KVR"_s);
    EXPECT_EQ(messages.notices[0].icon, MsgIcon::Error);
}

TEST_F(EventLogFileTest, AFileThatCannotBeOpenedFailsAndTheNextEventTriesAgain)
{
    // Creates the logs folder as well, so that only opening the file can fail.
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"logs/EL260307.KVR"_s)); // a folder in the file's place
    const EventStruct e{stamp(2026, 3, 7), 0, 0, 1, u"A"_s, {}, {}};
    EXPECT_FALSE(log.AppendEventToFile(e));
    ASSERT_EQ(messages.notices.size(), 1);
    EXPECT_EQ(messages.notices[0].text, u"Error writing event to file\r\rEL260307.KVR"_s);

    // With the obstacle gone the same log object must succeed, so a failure may not block later
    // appends.
    ASSERT_TRUE(QDir(dir.filePath(u"logs"_s)).rmdir(u"EL260307.KVR"_s));
    EXPECT_TRUE(log.AppendEventToFile(e));
    // Exactly one copy: the event that failed was not stored up and written along with this one.
    EXPECT_EQ(fileBytes(u"EL260307.KVR"_s), DayFileRecord::encode(e));
}

} // namespace
} // namespace kvr
