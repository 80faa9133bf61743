// Day files when the disk fills or a write was cut short: the file always
// ends on a whole record, so later appends stay readable.
#include "collection/EventLogFile.h"

#include "common/AppState.h"
#include "common/LoggerTime.h"

#include "events/DayFileRecord.h"
#include "support/FakeMessageService.h"
#include "support/FileSizeLimit.h"
#include "support/FixedClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

const QTimeZone Berlin("Europe/Berlin");
// Events of kind 1 stamped 7 March 2026, the date event() uses, go to this file.
const QString DayFile = u"EL260307.KVR"_s;

// The second and the text both carry n, so the records of a test compare unequal; n % 60 keeps the
// second valid. With a one-digit n a record takes 45 bytes: 7 for the head, 3 length bytes and 7 +
// 14 + 14 characters.
EventStruct event(int n)
{
    return {LoggerTime::compose({2026, 3, 7, 12, 0, n % 60, false}),
            1,
            2,
            1,
            u"Event %1"_s.arg(n),
            u"Access Granted"_s,
            u"Front Entrance"_s};
}

class EventLogFileFaultTest : public ::testing::Test {
protected:
    EventLogFileFaultTest() : clock(QDateTime::currentDateTimeUtc(), Berlin)
    {
        state.AppDir = dir.path() + u'/';
    }

    QString path() const { return dir.filePath(u"logs/"_s + DayFile); }
    // Opens the file afresh on each call to see what is on disk; a file that cannot be opened
    // counts as empty.
    QByteArray bytes() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Reads until DayFileRecord::read fails, then expects to be at the end of the file. A file
    // that cannot be opened gives an empty list, which the caller's comparison then reports.
    QList<EventStruct> records() const
    {
        QFile f(path());
        QList<EventStruct> list;
        if (!f.open(QIODevice::ReadOnly))
            return list;
        EventStruct e;
        while (DayFileRecord::read(f, e))
            list.append(e);
        EXPECT_EQ(f.pos(), f.size()) << "bytes behind the last whole record";
        return list;
    }

    QTemporaryDir dir;
    AppState state;
    test::FakeMessageService messages;
    test::FixedClock clock;
};

TEST_F(EventLogFileFaultTest, AFullDiskKeepsTheFileWholeAndTheNextAppendAfterSpaceReturnsFits)
{
    // The same log object lives through the failures, so the last append shows that it recovers
    // without being built again.
    EventLogFile log(state, messages, clock);
    ASSERT_TRUE(log.AppendEventToFile(event(1)));
    ASSERT_TRUE(log.AppendEventToFile(event(2)));
    const QByteArray before = bytes();
    // Room for a few bytes of the next record only, then none at all.
    for (const qint64 room : {5, 0}) {
        SCOPED_TRACE(room);
        messages.notices.clear();
        {
            // Two records make 90 bytes, so the limit is 95 in the first round and 90 in the
            // second. The inner block ends it before the file is checked.
            test::FileSizeLimit full(rlim_t(before.size() + room));
            EXPECT_FALSE(log.AppendEventToFile(event(3)));
        }
        ASSERT_EQ(messages.notices.size(), 1);
        EXPECT_EQ(messages.notices[0].text, u"Error writing event to file\r\r"_s + DayFile);
        EXPECT_EQ(bytes(), before);
    }
    EXPECT_TRUE(log.AppendEventToFile(event(4)));
    // Event 3 stays lost: a failed append is reported but not kept for a later try.
    EXPECT_EQ(records(), (QList<EventStruct>{event(1), event(2), event(4)}));
}

TEST_F(EventLogFileFaultTest, AnIncompleteRecordLeftByAnEarlierRunIsCutBeforeTheFirstAppend)
{
    const QByteArray whole = DayFileRecord::encode(event(1));
    // Of the 45 bytes the cuts leave 3 of the time stamp, then the 7-byte head alone, then the
    // head, a length byte and "Even", and last 44 bytes.
    const QByteArray next = DayFileRecord::encode(event(2));
    // Cut inside the head, on a text's length byte, inside a text, one byte short.
    for (const qsizetype cut : {qsizetype(3), qsizetype(7), qsizetype(12), next.size() - 1}) {
        SCOPED_TRACE(cut);
        {
            QFile::remove(path());
            EventLogFile earlier(state, messages, clock);
            ASSERT_TRUE(earlier.AppendEventToFile(event(1)));
            // Writes the partial record past the log. Leaving this block closes the file and
            // flushes the bytes, so they are on disk before the next log opens it.
            QFile f(path());
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write(next.left(cut));
        }
        // A new object plays the next program run: its first append must drop the tail, its second
        // must leave the record just written alone.
        EventLogFile log(state, messages, clock);
        EXPECT_TRUE(log.AppendEventToFile(event(3)));
        EXPECT_TRUE(log.AppendEventToFile(event(4)));
        EXPECT_EQ(bytes().left(whole.size()), whole);
        EXPECT_EQ(records(), (QList<EventStruct>{event(1), event(3), event(4)}));
    }
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(messages.notices.isEmpty());
}

TEST(EventLogFileLengthTest, CompleteLengthStopsBeforeTheFirstIncompleteRecord)
{
    const QByteArray a = DayFileRecord::encode(event(1));
    const QByteArray b = DayFileRecord::encode({7, 0, 0, 3, {}, {}, {}}); // 10 bytes, no texts
    // Ten zero bytes are a complete record, a zero head and three empty texts, while six do not
    // even fill the head. In the last row the length byte promises 255 characters and none follow.
    const struct {
        QByteArray content;
        qint64 complete;
    } cases[] = {
        {{}, 0},
        {a, a.size()},
        {a + b, a.size() + b.size()},
        {a + b.left(9), a.size()},
        {a + a.left(a.size() - 1), a.size()},
        {QByteArray(6, '\0'), 0},
        {QByteArray(10, '\0'), 10},
        {QByteArray(7, '\0') + "\xff", 0}, // a length that runs past the end
    };
    for (const auto &c : cases)
        EXPECT_EQ(DayFileRecord::completeLength(c.content), c.complete) << c.content.toHex().constData();
}

// The torn record promises 7 characters but holds 4, so a reader going by the lengths takes 3
// bytes of event 3's time stamp as text and loses step. Cutting there would destroy events 3 and
// 4, so the append must leave the old bytes as they are.
TEST_F(EventLogFileFaultTest, DamageInTheMiddleStaysAndLaterAppendsGoBehindIt)
{
    // A record torn by an older program, with whole records after it.
    const QByteArray damaged = DayFileRecord::encode(event(1)) + DayFileRecord::encode(event(2)).left(12) +
                               DayFileRecord::encode(event(3)) + DayFileRecord::encode(event(4));
    // QFile does not create folders, and no append has made this one yet.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(u"logs"_s)));
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(damaged);
    f.close();
    EventLogFile log(state, messages, clock);
    EXPECT_TRUE(log.AppendEventToFile(event(5)));
    EXPECT_EQ(bytes(), damaged + DayFileRecord::encode(event(5)));
}

TEST(EventLogFileLengthTest, ATornTailIsOnlyWhatOneInterruptedWriteLeftAtTheEnd)
{
    const QByteArray a = DayFileRecord::encode(event(1));
    const QByteArray b = DayFileRecord::encode(event(2));
    const QByteArray c = DayFileRecord::encode(event(3));
    const struct {
        const char *what;
        QByteArray content;
        // Equals the content's size when there is nothing to cut, as in the last row: 45 + 12 + 45
        // + 45 = 147.
        qint64 tornAt;
    } cases[] = {
        {"whole records", a + b, a.size() + b.size()},
        {"half a record at the end", a + b.left(12), a.size()},
        {"only half a record", b.left(5), 0},
        {"a torn record with whole ones behind it", a + b.left(12) + c + a,
         a.size() + 12 + c.size() + a.size()},
    };
    for (const auto &t : cases)
        EXPECT_EQ(DayFileRecord::tornTailStart(t.content), t.tornAt) << t.what;
}

} // namespace
} // namespace kvr
