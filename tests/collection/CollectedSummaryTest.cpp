/*
 * Checks that summaries of collected events, kept in a file in a folder, add up over several
 * writes until they are cleared. Each addTo merges one stretch into what the folder holds, and
 * read gives the total back, or an empty summary when there is no file. Both tests use a temporary
 * folder of their own, so no counts carry over.
 */
#include "collection/CollectedSummary.h"
#include "common/AppState.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kvr;

namespace {

QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(2026, 12, 18), QTime(hour, minute));
}

TEST(CollectedSummary, AddsUpAcrossStretchesUntilTheWindowClearsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(CollectedSummary::read(dir.path()).isEmpty()) << "no file: nothing collected";

    CollectedSummary night;
    night.add(NormalColour, at(2, 0));
    night.add(AlarmColour, at(3, 15));
    CollectedSummary morning;
    morning.add(NormalColour, at(1, 30)); // an older event fetched later
    morning.add(AlarmColour, at(6, 59));
    // Counts as an event but not as an alarm, hence 5 events and 2 alarms below.
    morning.add(InvalidCodeColour, at(5, 0));
    ASSERT_TRUE(CollectedSummary::addTo(dir.path(), night));
    ASSERT_TRUE(CollectedSummary::addTo(dir.path(), morning));

    const CollectedSummary s = CollectedSummary::read(dir.path());
    EXPECT_EQ(s.events, 5);
    EXPECT_EQ(s.alarms, 2);
    // The earliest time wins, not the first added: 01:30 arrives in the second stretch, after
    // 02:00 was stored.
    EXPECT_EQ(s.from, at(1, 30));
    EXPECT_EQ(s.to, at(6, 59));
    EXPECT_EQ(s.text(),
              QStringLiteral("5 events, 2 of them alarms, from 18/12/2026 01:30 to 18/12/2026 06:59."));

    ASSERT_TRUE(CollectedSummary::clear(dir.path()));
    EXPECT_TRUE(CollectedSummary::read(dir.path()).isEmpty());
}

TEST(CollectedSummary, ADamagedFileGivesNoMoreThanItCanSay)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(CollectedSummary::fileName()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Collected]\nEvents=-4\nAlarms=9\nFrom=yesterday\n\xff\xfe=\n");
    // Closing flushes the buffered bytes, so read finds the whole text.
    f.close();
    const CollectedSummary s = CollectedSummary::read(dir.path());
    // The negative count gives 0, and the 9 alarms are not kept beside it.
    EXPECT_EQ(s.events, 0);
    EXPECT_EQ(s.alarms, 0);
    EXPECT_FALSE(s.from.isValid());
    EXPECT_TRUE(s.isEmpty());
}

} // namespace
