#include "site/NameHistory.h"
#include "site/SiteDataFile.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

BackupUserStruct record(int user, int n)
{
    return {uint16_t(user), u"name %1"_s.arg(n), uint32_t(n + 1), uint32_t(n)};
}

TEST(NameHistory, FindsTheNewestRecordOfAUser)
{
    SiteData site;
    SiteDataFile::setDefaults(site);
    EXPECT_FALSE(NameHistory::FindBackupUser(site, 5));
    NameHistory::AddBackupUser(site, record(5, 1));
    NameHistory::AddBackupUser(site, record(6, 2));
    NameHistory::AddBackupUser(site, record(5, 3));
    NameHistory::AddBackupUser(site, record(7, 4));
    EXPECT_EQ(NameHistory::FindBackupUser(site, 5), record(5, 3));
    EXPECT_EQ(NameHistory::FindBackupUser(site, 6), record(6, 2));
    EXPECT_FALSE(NameHistory::FindBackupUser(site, 8));
    EXPECT_EQ(site.BackupUsers[4].UserNumber, FreeBackupUser);
}

TEST(NameHistory, FullRingOverwritesTheOldestAndTheSearchStopsAtTheMarker)
{
    SiteData site;
    SiteDataFile::setDefaults(site);
    // User 1's only record lands in slot 0; 900 more wrap the ring past it.
    NameHistory::AddBackupUser(site, record(1, 0));
    for (int n = 1; n <= 900; ++n)
        NameHistory::AddBackupUser(site, record(100 + n % 50, n));

    // 901 records so far: the newest is in slot 100, the marker in 101.
    EXPECT_EQ(site.BackupUsers[100], record(100 + 900 % 50, 900));
    EXPECT_EQ(site.BackupUsers[101].UserNumber, FreeBackupUser);
    int free = 0;
    for (const BackupUserStruct &h : site.BackupUsers)
        free += h.UserNumber == FreeBackupUser;
    EXPECT_EQ(free, 1);
    EXPECT_FALSE(NameHistory::FindBackupUser(site, 1)); // overwritten
    EXPECT_EQ(NameHistory::FindBackupUser(site, 100 + 7), record(107, 857));

    // Going backwards, the oldest record (just past the marker) comes last;
    // the walk ends at the first free record it meets.
    site.BackupUsers[102] = record(2, 9999);
    EXPECT_EQ(NameHistory::FindBackupUser(site, 2), record(2, 9999));
    site.BackupUsers[300] = BackupUserStruct{}; // met before 102 when walking back from 100
    EXPECT_FALSE(NameHistory::FindBackupUser(site, 2));

    // A damaged ring without any free record is searched once round, not for ever.
    site.BackupUsers[300] = record(9, 1);
    site.BackupUsers[101] = record(3, 5000);
    EXPECT_EQ(NameHistory::FindBackupUser(site, 3), record(3, 5000));
    EXPECT_FALSE(NameHistory::FindBackupUser(site, 4));
    NameHistory::AddBackupUser(site, record(4, 1)); // no room: nothing stored
    EXPECT_FALSE(NameHistory::FindBackupUser(site, 4));
}

} // namespace
} // namespace kvr
