/*
 * Checks how SiteStore saves, rotates, restores and loads the KVR files, using real files in a
 * temporary folder. Many tests put known bytes under the .DAT, .BAK and .BK2 names, call the store
 * and then compare the files and the messages shown; "-" means that a file is absent. `version`
 * changes the same `site` that `store` saves, so its result is the image the next save must write.
 * The fixture is built anew for each test, but tests that loop over cases must clear files and
 * messages themselves.
 */
#include "FakeMessageService.h"
#include "FileSizeLimit.h"
#include "SiteFixtures.h"

#include "common/AppState.h"
#include "site/SiteDataFile.h"
#include "site/SiteStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

using test::FileSizeLimit;

class SiteStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The store gets the folder with a trailing slash, while `path` builds the file names from
        // `dir` without using `state`.
        state.AppDir = dir.path() + u'/';
        SiteDataFile::setDefaults(site);
    }

    QString path(const char *ext) const { return dir.filePath(u"KVR"_s + QLatin1StringView(ext)); }

    // The file's bytes, or "-" when it does not exist.
    QByteArray contents(const char *ext) const
    {
        QFile f(path(ext));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("-");
    }
    // A failed assertion returns only from `put`, so the calling test would go on. The bytes are
    // flushed when `f` goes out of scope, before the store looks at the file.
    void put(const char *ext, const QByteArray &bytes) const
    {
        QFile f(path(ext));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The file image of a version of the site told apart by one user's name.
    QByteArray version(const QString &name)
    {
        site.Users[0].Name = name;
        return SiteDataFile::toBytes(site);
    }
    void expectFiles(const QByteArray &dat, const QByteArray &bak, const QByteArray &bk2) const
    {
        EXPECT_EQ(contents(".DAT"), dat);
        EXPECT_EQ(contents(".BAK"), bak);
        EXPECT_EQ(contents(".BK2"), bk2);
    }

    QTemporaryDir dir;
    AppState state;
    SiteData site;
    test::FakeMessageService messages;
    // Built from the members above, so it has to stay below them: C++ constructs members in
    // declaration order.
    SiteStore store{site, state, messages};
};

TEST_F(SiteStoreTest, SavesRotateTheBackups)
{
    const QByteArray v1 = version(u"one"_s);
    ASSERT_TRUE(store.SaveSiteData());
    expectFiles(v1, "-", "-");
    const QByteArray v2 = version(u"two"_s);
    ASSERT_TRUE(store.SaveSiteData());
    expectFiles(v2, v1, "-");
    // After the third save the first version is gone: KVR.BAK holds only the one before the
    // current, and no .BK2 remains.
    const QByteArray v3 = version(u"three"_s);
    ASSERT_TRUE(store.SaveSiteData());
    expectFiles(v3, v2, "-");
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2); // no temporary left over
}

TEST_F(SiteStoreTest, LeftOverBk2BlocksTheRenamesAndIsDroppedAfterSuccess)
{
    put(".DAT", "old dat");
    put(".BAK", "old bak");
    put(".BK2", "interrupted");
    const QByteArray v = version(u"new"_s);
    ASSERT_TRUE(store.SaveSiteData());
    // "old dat" ends up in none of the three files: with .BK2 in the way the renames do not
    // happen, so KVR.BAK keeps its older content and the new data takes the place of KVR.DAT.
    expectFiles(v, "old bak", "-");
}

TEST_F(SiteStoreTest, FailedWriteReportsAndPutsThePreviousFilesBack)
{
    struct Case {
        const char *name;
        QByteArray dat, bak, bk2;
    } cases[] = {{"no files", "-", "-", "-"},
                 {"data and backup", "dat v1", "bak v0", "-"},
                 {"only data", "dat v1", "-", "-"},
                 // Nothing was renamed: the intact KVR.DAT must survive.
                 {"left-over BK2", "dat v1", "bak v0", "bk2"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::pair<const char *, QByteArray> files[] = {
            {".DAT", c.dat}, {".BAK", c.bak}, {".BK2", c.bk2}};
        for (const auto &[ext, bytes] : files) {
            QFile::remove(path(ext));
            if (bytes != "-")
                put(ext, bytes);
        }
        messages.shown.clear();
        const UserStruct before = site.Users[0];
        {
            // The user records alone take 800 * 49 = 39,200 bytes, so the save cannot fit within
            // 4096. The inner block confines the limit to the save itself.
            FileSizeLimit limit(4096);
            EXPECT_FALSE(store.SaveSiteData());
        }
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].title, u"File Write Error"_s);
        EXPECT_EQ(messages.shown[0].text, u"Error writing \"KVR.DAT\" file."_s);
        EXPECT_EQ(messages.shown[0].icon, MsgIcon::Error);
        expectFiles(c.dat, c.bak, c.bk2);
        EXPECT_EQ(site.Users[0], before);
        // Counting the files also catches a temporary one left behind by the failed save.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(),
                  int(c.dat != "-") + int(c.bak != "-") + int(c.bk2 != "-"));
    }
}

TEST_F(SiteStoreTest, UncreatableFileReportsTheWriteError)
{
    put(".DAT", "a regular file");
    // No path can lead through a regular file, so this fails for every account, whereas a missing
    // write permission would not stop root.
    state.AppDir = path(".DAT") + u'/'; // its "folder" is a file
    EXPECT_FALSE(store.SaveSiteData());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, u"Error writing \"KVR.DAT\" file."_s);
}

TEST_F(SiteStoreTest, StartupFallsBackToTheBackupAndReportsOnlyWhenBothFail)
{
    const auto rich = test::richSite();
    const QByteArray good = SiteDataFile::toBytes(*rich);
    // Cutting here leaves every user record whole and nothing after them. That is why the "both
    // cut" case fails and yet expects the users from the file.
    const QByteArray cut = good.left(SiteDataFile::HistoryOffset);
    struct Case {
        const char *name;
        QByteArray dat, bak;
        bool failed;
        bool usersFromFile;
    } cases[] = {{"no files", "-", "-", true, false},
                 {"good data file", good, "-", false, true},
                 {"cut data file, good backup", cut, good, false, true},
                 {"both cut", cut, cut, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path(".DAT"));
        QFile::remove(path(".BAK"));
        if (c.dat != "-")
            put(".DAT", c.dat);
        if (c.bak != "-")
            put(".BAK", c.bak);
        messages.shown.clear();
        SiteData fresh; // as at process start: no operators yet
        SiteStore startup(fresh, state, messages);

        EXPECT_EQ(startup.LoadAtStartup(), !c.failed);
        if (c.failed) {
            ASSERT_EQ(messages.shown.size(), 1);
            EXPECT_EQ(messages.shown[0].title, u"File Read Error"_s);
            EXPECT_EQ(messages.shown[0].text, u"Error reading \"KVR.DAT\" & \"KVR.BAK\" files."_s);
            EXPECT_EQ(messages.shown[0].icon, MsgIcon::Error);
            EXPECT_EQ(fresh.Operators, std::list<Operator>{SiteDataFile::defaultOperator()});
        } else {
            EXPECT_TRUE(messages.shown.isEmpty());
            EXPECT_EQ(fresh.Operators, rich->Operators);
        }
        EXPECT_EQ(fresh.Users[9] == rich->Users[9], c.usersFromFile);
    }
}

TEST_F(SiteStoreTest, NoLinkInTheFolderIsReadOrWrittenThrough)
{
    // Another account's private file, and links to it where a shared
    // folder's group could put them.
    QTemporaryDir elsewhere;
    const QString secret = elsewhere.filePath(u"private"_s);
    // The linked file is a valid site image, so a load that followed the link would succeed and
    // bring in its long name for user 9; both checks after the load would notice.
    const QByteArray other = SiteDataFile::toBytes(*test::richSite());
    {
        QFile f(secret);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(other);
    }
    const auto privateIntact = [&] {
        QFile f(secret);
        return f.open(QIODevice::ReadOnly) && f.readAll() == other;
    };
    struct Case {
        const char *name;
        const char *link; // the file replaced by a link
        QByteArray bak, bk2;
    } cases[] = {{"data file", ".DAT", "-", "-"},
                 {"data file, backups in the way of the renames", ".DAT", "bak", "bk2"},
                 {"backup", ".BAK", "-", "-"},
                 {"the file a save writes first", ".NEW", "-", "-"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *ext : {".DAT", ".BAK", ".BK2", ".NEW"})
            QFile::remove(path(ext));
        if (c.bak != "-")
            put(".BAK", c.bak);
        if (c.bk2 != "-")
            put(".BK2", c.bk2);
        ASSERT_TRUE(QFile::link(secret, path(c.link)));
        SiteData fresh;
        SiteStore reader(fresh, state, messages);
        // The argument picks the file: true reads KVR.BAK, false KVR.DAT. In the ".NEW" case there
        // is no KVR.DAT at all, so the load fails for that reason.
        EXPECT_FALSE(reader.LoadSiteData(QByteArray(c.link) == ".BAK"));
        EXPECT_NE(fresh.Users[9], test::richSite()->Users[9]);
        messages.shown.clear();
        const QByteArray v = version(u"saved"_s);
        EXPECT_TRUE(store.SaveSiteData());
        EXPECT_TRUE(messages.shown.isEmpty());
        EXPECT_EQ(contents(".DAT"), v);
        // `contents` follows links, so equal bytes alone would not show that KVR.DAT is now a
        // regular file.
        EXPECT_FALSE(QFileInfo(path(".DAT")).isSymLink());
        // This check follows links too, but the target still exists, so a link left under this
        // name would be noticed.
        EXPECT_FALSE(QFileInfo::exists(path(".NEW")));
        EXPECT_TRUE(privateIntact());
        EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{u"private"_s});
    }
}

TEST_F(SiteStoreTest, ReplacingTheOperatorListDropsPointersIntoIt)
{
    site.Operators = {{u"someone"_s, u"pw12"_s, 1}};
    // Both pointers are addresses of list elements. A failed load keeps the list, so they stay
    // valid; a successful one replaces the elements, so both must become null.
    state.CurrentOperator = &site.Operators.front();
    state.EditedOperator = &site.Operators.front();
    EXPECT_FALSE(store.LoadSiteData(false)); // no file: the list stays
    EXPECT_EQ(state.CurrentOperator, &site.Operators.front());

    put(".DAT", SiteDataFile::toBytes(*test::richSite()));
    EXPECT_TRUE(store.LoadSiteData(false));
    EXPECT_EQ(state.CurrentOperator, nullptr);
    EXPECT_EQ(state.EditedOperator, nullptr);
    EXPECT_EQ(site.Operators.front().Name, u"admin"_s);
}

} // namespace
} // namespace kvr
