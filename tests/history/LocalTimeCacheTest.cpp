/*
 * Compares LocalTimeCache with LocalTimeCache::exact, which converts one stamp without a cache,
 * and expects the same UTC and wall seconds. One test walks through the days around clock changes,
 * the other takes the ends of the stamp range and an invalid zone.
 */
#include "history/LocalTimeCache.h"

#include "common/LoggerTime.h"

#include <gtest/gtest.h>

namespace kvr {
namespace {

// The cache must give exactly what the stamp-by-stamp conversion gives,
// also in the hours around the changes to and from daylight saving, in zones
// whose change is 30 minutes, and for stamps with the mark.
TEST(LocalTimeCacheTest, SameMomentsAsTheExactConversion)
{
    struct Case {
        const char *zone;
        int year, month, day;
    };
    const Case cases[] = {
        {"Europe/Berlin", 2024, 3, 31},
        {"Europe/Berlin", 2024, 10, 27},
        {"Australia/Lord_Howe", 2024, 4, 7},
        {"Australia/Lord_Howe", 2024, 10, 6},
        {"America/St_Johns", 2024, 3, 10},
        {"America/St_Johns", 2024, 11, 3},
        {"UTC", 2024, 2, 29},
    };
    for (const Case &c : cases) {
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid()) << c.zone;
        // One cache serves the whole walk, so what it keeps from earlier stamps must not spoil
        // later ones.
        LocalTimeCache cache(zone, 60);
        const uint32_t start = LoggerTime::compose({c.year, c.month, c.day, 0, 0, 0, false}) - 86400;
        // Three days, from midnight before the change day. Fifteen steps make 3615 seconds, so the
        // samples shift by 15 seconds against the full hour.
        for (uint32_t s = start; s < start + 3 * 86400; s += 241) {
            // Plain and marked stamps take turns, so a result for one must not be given for the
            // other.
            for (const uint32_t stamp : {s, s | LoggerTime::DstMark}) {
                bool valid = false;
                const LocalTimeCache::Moment want = LocalTimeCache::exact(stamp, zone, 60, valid);
                LocalTimeCache::Moment got;
                ASSERT_TRUE(cache.convert(stamp, got));
                ASSERT_TRUE(valid);
                ASSERT_EQ(got.utcSecs, want.utcSecs) << c.zone << " stamp " << stamp;
                ASSERT_EQ(got.wallSecs, want.wallSecs) << c.zone << " stamp " << stamp;
            }
        }
    }
}

TEST(LocalTimeCacheTest, LastStampsAndNoZone)
{
    const QTimeZone zone("Europe/Berlin");
    LocalTimeCache cache(zone, 60);
    LocalTimeCache::Moment got;
    bool valid = false;
    // The highest values of the seconds part, then a jump back to zero in the same cache.
    for (const uint32_t stamp : {LoggerTime::SecondsMask, LoggerTime::SecondsMask - 5, 0u}) {
        const LocalTimeCache::Moment want = LocalTimeCache::exact(stamp, zone, 60, valid);
        ASSERT_TRUE(cache.convert(stamp, got));
        EXPECT_EQ(got.utcSecs, want.utcSecs);
    }
    // With an invalid zone there is nothing to convert by, and convert() must say so by returning
    // false.
    LocalTimeCache none(QTimeZone{}, 60);
    EXPECT_FALSE(none.convert(12345, got));
}

} // namespace
} // namespace kvr
