#include "common/LoggerTime.h"

#include "support/FixedClock.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {

void PrintTo(const LoggerTimeFields &f, std::ostream *os)
{
    *os << f.Year << '-' << f.Month << '-' << f.Day << ' ' << f.Hour << ':' << f.Minute << ':' << f.Second
        << (f.Dst ? " DST" : "");
}

namespace {

const QTimeZone Berlin("Europe/Berlin");

TEST(LoggerTimeTest, ComposeAndDecompose)
{
    struct Case {
        uint32_t stamp;
        LoggerTimeFields fields;
    };
    const Case cases[] = {
        {0, {2015, 1, 1, 0, 0, 0, false}},
        {86400, {2015, 1, 2, 0, 0, 0, false}},
        {2678400, {2015, 2, 1, 0, 0, 0, false}},
        {32140800, {2016, 1, 1, 0, 0, 0, false}},
        {2678400 - 1, {2015, 1, 31, 23, 59, 59, false}},
        {0x80000000u | 3723, {2015, 1, 1, 1, 2, 3, true}},
        {0x7FFFFFFFu, {2081, 10, 25, 3, 14, 7, false}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LoggerTime::decompose(c.stamp), c.fields) << c.stamp;
        EXPECT_EQ(LoggerTime::compose(c.fields), c.stamp) << c.stamp;
    }
    // Outside the logger's range the count saturates instead of reaching the mark.
    EXPECT_EQ(LoggerTime::compose({2014, 12, 31, 23, 0, 0, false}), 0u);
    EXPECT_EQ(LoggerTime::compose({2090, 1, 1, 0, 0, 0, false}), 0x7FFFFFFFu);
}

TEST(LoggerTimeTest, ConversionToCalendarTime)
{
    struct Case {
        LoggerTimeFields fields;
        int dstOffset;
        QDateTime expected; // local time in Berlin
    };
    const auto at = [](int y, int mo, int d, int h, int mi) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), Berlin);
    };
    const Case cases[] = {
        {{2015, 1, 1, 0, 0, 0, false}, 60, at(2015, 1, 1, 0, 0)},
        {{2016, 4, 31, 10, 0, 0, false}, 60, at(2016, 5, 1, 10, 0)},    // 31 April
        {{2015, 2, 31, 8, 0, 0, false}, 60, at(2015, 3, 3, 8, 0)},      // 31 February
        {{2016, 2, 31, 8, 0, 0, false}, 60, at(2016, 3, 2, 8, 0)},      // leap year
        {{2015, 2, 29, 8, 0, 0, false}, 60, at(2015, 3, 1, 8, 0)},      // 29 February, no leap year
        {{2024, 7, 10, 23, 30, 0, true}, 60, at(2024, 7, 11, 0, 30)},   // mark: the offset goes back on
        {{2024, 7, 10, 23, 30, 0, true}, 30, at(2024, 7, 11, 0, 0)},    // the logger's own offset
        {{2024, 7, 10, 23, 30, 0, false}, 60, at(2024, 7, 10, 23, 30)}, // no mark: as stamped
        {{2024, 12, 31, 23, 30, 0, true}, 60, at(2025, 1, 1, 0, 30)},   // into the next year
        // 02:30 does not exist on the day of the spring change: it reads as 03:30.
        {{2024, 3, 31, 2, 30, 0, false}, 60, at(2024, 3, 31, 3, 30)},
        // 02:30 standard time with the mark, in the hour after that change, is 03:30.
        {{2024, 3, 31, 2, 30, 0, true}, 60, at(2024, 3, 31, 3, 30)},
        // The repeated hour of the autumn change: with the mark the summer-time pass.
        {{2024, 10, 27, 1, 30, 0, true}, 60, QDateTime(QDate(2024, 10, 27), QTime(0, 30), QTimeZone::utc())},
        {{2024, 10, 27, 2, 30, 0, false}, 60, QDateTime(QDate(2024, 10, 27), QTime(1, 30), QTimeZone::utc())},
    };
    for (const Case &c : cases) {
        const uint32_t stamp = LoggerTime::compose(c.fields);
        const QDateTime got = LoggerTime::toDateTime(stamp, Berlin, c.dstOffset);
        EXPECT_EQ(got, c.expected) << got.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(LoggerTime::toSecsSinceEpoch(stamp, Berlin, c.dstOffset), c.expected.toSecsSinceEpoch());
    }
    EXPECT_EQ(LoggerTime::toSecsSinceEpoch(0, QTimeZone::utc(), 60), 1420070400);
    EXPECT_FALSE(LoggerTime::toDateTime(0, QTimeZone(), 60).isValid());
    EXPECT_EQ(LoggerTime::toSecsSinceEpoch(0, QTimeZone(), 60), 0);
}

TEST(LoggerTimeTest, CurrentTimeIsStandardTimeWithTheMark)
{
    const auto utc = [](int y, int mo, int d, int h, int mi) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc());
    };
    struct Case {
        QDateTime now;
        QTimeZone zone;
        LoggerTimeFields expected;
    };
    const Case cases[] = {
        // Winter in Berlin: 13:00 CET, no mark.
        {utc(2024, 1, 15, 12, 0), Berlin, {2024, 1, 15, 13, 0, 0, false}},
        // Summer: 14:00 CEST is stamped as 13:00 standard time with the mark.
        {utc(2024, 7, 15, 12, 0), Berlin, {2024, 7, 15, 13, 0, 0, true}},
        // 00:30 CEST, just after local midnight, is the previous day in standard time.
        {utc(2024, 7, 14, 22, 30), Berlin, {2024, 7, 14, 23, 30, 0, true}},
        {utc(2015, 1, 1, 0, 0), QTimeZone::utc(), {2015, 1, 1, 0, 0, 0, false}},
    };
    for (const Case &c : cases) {
        const test::FixedClock clock(c.now, c.zone);
        const uint32_t stamp = CurrentLoggerTime(clock);
        EXPECT_EQ(LoggerTime::decompose(stamp), c.expected) << c.now.toString(Qt::ISODate).toStdString();
    }
}

TEST(LoggerTimeTest, CurrentTimeConvertsBackToTheSameMoment)
{
    // Including the hour after the spring change and the hour before the
    // autumn change, where standard and wall-clock dates part.
    const QDateTime moments[] = {
        QDateTime(QDate(2024, 3, 31), QTime(1, 30), QTimeZone::utc()),
        QDateTime(QDate(2024, 10, 27), QTime(0, 30), QTimeZone::utc()),
        QDateTime(QDate(2026, 3, 7), QTime(9, 15, 42), QTimeZone::utc()),
        QDateTime(QDate(2026, 8, 31), QTime(22, 59, 59), QTimeZone::utc()),
    };
    for (const QDateTime &now : moments) {
        const test::FixedClock clock(now, Berlin);
        EXPECT_EQ(LoggerTime::toDateTime(CurrentLoggerTime(clock), Berlin, 60), now)
            << now.toString(Qt::ISODate).toStdString();
    }
}

} // namespace
} // namespace kvr
