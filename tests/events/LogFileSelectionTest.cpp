/*
 * Checks how a period of dates becomes a list of log file names, and how that list is then
 * narrowed to the files present in a folder. The names are worked out from the dates alone; only
 * the second step looks at the disk, and its result keeps the order of the names.
 */
#include "events/LogFileSelection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

TEST(LogFileSelectionTest, MonthEndsAndLeapYears)
{
    const QStringList names = LogFileSelection::namesFor(QDate(2024, 1, 15), QDate(2024, 3, 3), true);
    // Three month files, then 17 days from 15 January, 29 in the leap February and 3 in March: 52
    // names. Month files have day 00 and come first.
    ASSERT_EQ(names.size(), 3 + 17 + 29 + 3);
    EXPECT_EQ(names.mid(0, 4), (QStringList{u"EL240100.KVR"_s, u"EL240200.KVR"_s, u"EL240300.KVR"_s,
                                            u"EL240115.KVR"_s}));
    EXPECT_TRUE(names.contains(u"EL240229.KVR"_s));
    EXPECT_TRUE(names.contains(u"EL240131.KVR"_s));
    EXPECT_FALSE(names.contains(u"EL240230.KVR"_s));
    EXPECT_EQ(names.last(), u"EL240303.KVR"_s);

    const QStringList plain = LogFileSelection::namesFor(QDate(2023, 2, 27), QDate(2023, 3, 1), false);
    EXPECT_EQ(plain, (QStringList{u"EL230227.KVR"_s, u"EL230228.KVR"_s, u"EL230301.KVR"_s}));

    // A period over a year end: the month files of both years.
    const QStringList yearEnd = LogFileSelection::namesFor(QDate(2025, 12, 31), QDate(2026, 1, 1), true);
    EXPECT_EQ(yearEnd, (QStringList{u"EL251200.KVR"_s, u"EL260100.KVR"_s, u"EL251231.KVR"_s, u"EL260101.KVR"_s}));

    // A period that ends before it starts gives no names, not even month files.
    EXPECT_TRUE(LogFileSelection::namesFor(QDate(2024, 3, 2), QDate(2024, 3, 1), true).isEmpty());
}

TEST(LogFileSelectionTest, OnlyExistingFilesWhateverTheirCase)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u'/';
    for (const QString &name : {u"EL240229.KVR"_s, u"el240300.kvr"_s, u"EL990101.KVR"_s, u"notes.txt"_s}) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(folder + u"EL240301.KVR"_s); // a folder of that name is no file

    // Eighty-five years: one look at the folder, three files.
    const QStringList names = LogFileSelection::namesFor(QDate(2015, 1, 1), QDate(2099, 12, 31), true);
    EXPECT_GT(names.size(), 31000);
    const QStringList paths = LogFileSelection::existingPaths(folder, names);
    // The paths keep the spelling found on disk, and the March month file stands before the
    // February day because month names lead the list.
    EXPECT_EQ(paths, (QStringList{folder + u"el240300.kvr"_s, folder + u"EL240229.KVR"_s,
                                  folder + u"EL990101.KVR"_s}));

    EXPECT_TRUE(LogFileSelection::existingPaths(folder + u"missing/"_s, names).isEmpty());
}

} // namespace
} // namespace kvr
