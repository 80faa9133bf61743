#include "link/ClockPayload.h"

#include "common/LoggerTime.h"

#include "FixedClock.h"

#include <gtest/gtest.h>

using namespace kvr;

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), QTimeZone::utc());
}

QTimeZone zone(const char *id)
{
    return QTimeZone(QByteArray(id));
}

TEST(ClockPayload, TimeBytesAreBcd)
{
    const QDateTime local(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone::utc());
    EXPECT_EQ(ClockPayload::clockCommand(local, nullptr).toHex(' '),
              QByteArray("08 10 09 07 14 05 03 24 02"));
    const QDateTime sunday(QDate(2099, 12, 27), QTime(23, 59, 58), QTimeZone::utc());
    EXPECT_EQ(ClockPayload::timeBytes(sunday).toHex(' '), QByteArray("58 59 23 27 12 99 00"));
}

TEST(ClockPayload, RuleBytes)
{
    DaylightRules rules;
    rules.daylightStart.month = 10;
    rules.daylightStart.day = 1;
    rules.standardStart.month = 4;
    rules.standardStart.day = 1;
    rules.offsetMinutes = 60;
    EXPECT_EQ(ClockPayload::ruleBytes(rules).toHex(' '), QByteArray("80 0a 01 00 04 00 3c"));

    // The flag goes when the zone could not be read and no rule is known.
    DaylightRules unknown;
    unknown.missing = true;
    EXPECT_EQ(ClockPayload::ruleBytes(unknown).toHex(' '), QByteArray("00 00 00 00 00 00 00"));
    unknown.standardStart.month = 4;
    EXPECT_EQ(uint8_t(ClockPayload::ruleBytes(unknown).at(0)), 0x80);

    const QDateTime local(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone::utc());
    const QByteArray command = ClockPayload::clockCommand(local, &rules);
    EXPECT_EQ(command.size(), 16);
    EXPECT_EQ(uint8_t(command.at(0)), 15);
}

TEST(ClockPayload, RulesFromTheLocalZone)
{
    struct Case {
        const char *zone;
        QDateTime now;
        SwitchRule start;
        SwitchRule end;
        int offset;
        bool dstNow;
        const char *bytes;
    } const cases[] = {
        // Last Sunday of March 02:00 to last Sunday of October 03:00.
        {"Europe/Berlin",
         utc(2024, 7, 1, 12, 0),
         {0, 3, 0, 5, 2},
         {0, 10, 0, 5, 3},
         60,
         true,
         "80 03 05 00 0a 04 3c"},
        // Second Sunday of March to first Sunday of November, both at 02:00.
        {"America/New_York",
         utc(2024, 1, 15, 12, 0),
         {0, 3, 0, 2, 2},
         {0, 11, 0, 1, 2},
         60,
         false,
         "80 03 02 00 0b 00 3c"},
        // Southern hemisphere: the start comes later in the year than the end.
        {"Australia/Sydney",
         utc(2024, 1, 15, 12, 0),
         {0, 10, 0, 1, 2},
         {0, 4, 0, 1, 3},
         60,
         true,
         "80 0a 01 00 04 00 3c"},
        {"UTC", utc(2024, 7, 1, 12, 0), {}, {}, 0, false, "80 00 00 00 00 00 00"},
    };
    for (const Case &c : cases) {
        const DaylightRules rules = ClockPayload::rulesFor(zone(c.zone), c.now);
        EXPECT_EQ(rules.daylightStart, c.start) << c.zone;
        EXPECT_EQ(rules.standardStart, c.end) << c.zone;
        EXPECT_EQ(rules.offsetMinutes, c.offset) << c.zone;
        EXPECT_EQ(rules.dstNow, c.dstNow) << c.zone;
        EXPECT_FALSE(rules.missing) << c.zone;
        EXPECT_EQ(ClockPayload::ruleBytes(rules).toHex(' '), QByteArray(c.bytes)) << c.zone;
    }
}

TEST(ClockPayload, StandardTimeIsSentWithTheRules)
{
    const QTimeZone berlin = zone("Europe/Berlin");
    struct Case {
        QDateTime now;
        bool withRules;
        QTime sent;
    } const cases[] = {
        {utc(2024, 7, 1, 12, 0), false, QTime(14, 0)},
        {utc(2024, 7, 1, 12, 0), true, QTime(13, 0)},
        {utc(2024, 1, 10, 12, 0), true, QTime(13, 0)},
        // The hour after the spring switch: 03:30 summer time is 02:30
        // standard time, not 01:30.
        {utc(2024, 3, 31, 1, 30), true, QTime(2, 30)},
    };
    for (const Case &c : cases) {
        const DaylightRules rules = ClockPayload::rulesFor(berlin, c.now);
        const QDateTime sent = ClockPayload::timeToSend(c.now, berlin, c.withRules, rules);
        EXPECT_EQ(sent.time(), c.sent) << c.now.toString(Qt::ISODate).toStdString();
    }
}

// The clock the logger is sent and the stamps of the program's own events
// follow one rule, on both sides of both changes of the year; a stamp reads
// back as the moment it was taken.
TEST(ClockPayload, SentClockAndOwnStampsAgreeAroundBothChanges)
{
    const QTimeZone berlin = zone("Europe/Berlin");
    struct Case {
        QDateTime now;
        QTime standard;
        bool dst;
    } const cases[] = {
        {utc(2024, 3, 31, 0, 59), QTime(1, 59), false},  // 01:59 CET
        {utc(2024, 3, 31, 1, 0), QTime(2, 0), true},     // 03:00 CEST
        {utc(2024, 3, 31, 1, 30), QTime(2, 30), true},   // 03:30 CEST
        {utc(2024, 3, 31, 2, 30), QTime(3, 30), true},   // 04:30 CEST
        {utc(2024, 10, 27, 0, 30), QTime(1, 30), true},  // 02:30 CEST
        {utc(2024, 10, 27, 0, 59), QTime(1, 59), true},  // 02:59 CEST
        {utc(2024, 10, 27, 1, 0), QTime(2, 0), false},   // 02:00 CET
        {utc(2024, 10, 27, 1, 30), QTime(2, 30), false}, // 02:30 CET, the repeated hour
        {utc(2024, 7, 14, 22, 30), QTime(23, 30), true}, // 00:30 CEST on the 15th
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        const DaylightRules rules = ClockPayload::rulesFor(berlin, c.now);
        EXPECT_EQ(rules.dstNow, c.dst);
        const QDateTime sent = ClockPayload::timeToSend(c.now, berlin, true, rules);
        EXPECT_EQ(sent.time(), c.standard);

        const test::FixedClock clock(c.now, berlin);
        const uint32_t stamp = CurrentLoggerTime(clock);
        const LoggerTimeFields f = LoggerTime::decompose(stamp);
        EXPECT_EQ(QDate(f.Year, f.Month, f.Day), sent.date());
        EXPECT_EQ(QTime(f.Hour, f.Minute, f.Second), sent.time());
        EXPECT_EQ(f.Dst, c.dst);
        EXPECT_EQ(LoggerTime::toDateTime(stamp, berlin, rules.offsetMinutes), c.now);
    }
}

// A rule names the last week of its month only when its switch is in the
// last week in every coming year: Paraguay's "fourth Sunday of March" falls
// on the last Sunday in 2016 but not in 2019.
TEST(ClockPayload, RuleWeekComesFromTheComingYears)
{
    struct Case {
        const char *zone;
        QDateTime now;
        int startWeek;
        int endWeek;
    } const cases[] = {
        {"America/Asuncion", utc(2016, 6, 1, 12, 0), 1, 4}, // 27 March 2016, a fourth and last Sunday
        {"America/Asuncion", utc(2019, 6, 1, 12, 0), 1, 4}, // 24 March 2019
        {"Europe/Berlin", utc(2024, 6, 1, 12, 0), 5, 5},
        {"Europe/Berlin", utc(2027, 6, 1, 12, 0), 5, 5}, // 28 March, 31 October: both last and fourth
        {"Pacific/Auckland", utc(2024, 6, 1, 12, 0), 5, 1},
        {"America/New_York", utc(2024, 6, 1, 12, 0), 2, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.now.toString(Qt::ISODate).toStdString());
        const DaylightRules rules = ClockPayload::rulesFor(zone(c.zone), c.now);
        EXPECT_EQ(rules.daylightStart.day, c.startWeek);
        EXPECT_EQ(rules.standardStart.day, c.endWeek);
    }
}

TEST(ClockPayload, WeekOfMonth)
{
    EXPECT_EQ(ClockPayload::weekOfMonth(QDate(2024, 3, 10)), 2);
    EXPECT_EQ(ClockPayload::weekOfMonth(QDate(2024, 3, 24)), 4);
    EXPECT_EQ(ClockPayload::weekOfMonth(QDate(2024, 3, 25)), 5);
    EXPECT_EQ(ClockPayload::weekOfMonth(QDate(2024, 2, 23)), 5); // leap February
    EXPECT_EQ(ClockPayload::weekOfMonth(QDate(2024, 2, 22)), 4);
}

} // namespace
