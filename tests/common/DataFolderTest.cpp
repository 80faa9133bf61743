/*
 * Checks how the data folder is chosen and then made ready for use. DataFolder::choose takes the
 * candidate folders and a function that tells whether one is writable, and gives a Choice with
 * either a path or a problem; prepare then makes or checks that folder and returns false when it
 * cannot be used. The tests of the choice run from a table with a substitute for the writable
 * check. The tests of prepare need Unix, because they look at real modes, groups and links below a
 * temporary folder. Throughout, a refusal must come with its reason and must not lead to another
 * folder.
 */
#include "common/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace kvr;
using namespace Qt::StringLiterals;

namespace {

// One row of the table: the state of the computer, then the choice expected from it.
struct Case {
    // Also becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char *name;
    // @ROOT@ stands for the temporary folder, whose path is not known before the test runs.
    QByteArray machineFile; // empty: no file
    // The answer the substitute check gives for any folder it is asked about.
    bool programWritable;
    bool programIsInstalled;
    DataFolder::Kind kind;
    const char *folder;  // relative to the test's root; empty: none
    const char *problem; // a part of the problem told, or nullptr for none
};

class DataFolderChoice : public ::testing::TestWithParam<Case> {
protected:
    QTemporaryDir root;
    // Keeps a trailing slash, so "bin/" in the table can be compared directly with the path
    // chosen.
    QString path(const char *relative) const { return root.path() + u'/' + QString::fromUtf8(relative); }
};

} // namespace

TEST_P(DataFolderChoice, FollowsTheOrder)
{
    const Case &c = GetParam();
    // Only bin is made. The shared and the personal folder do not exist yet, so choosing one must
    // not depend on its being there.
    ASSERT_TRUE(QDir(root.path()).mkpath(u"bin"_s));
    DataFolder::Inputs in;
    in.programFolder = path("bin");
    // The program counts as installed when its own folder is the installed folder; otherwise the
    // two paths differ.
    in.installedFolder = c.programIsInstalled ? path("bin") : path("usr/bin");
    in.machineSettings = path("kvr.conf");
    in.userFolder = path("home/.local/share/kvr");
    // Without a text the settings file is not made at all, which is a different case from a file
    // whose Folder is empty.
    if (!c.machineFile.isEmpty()) {
        QByteArray text = c.machineFile;
        text.replace("@ROOT@", root.path().toUtf8());
        QFile file(in.machineSettings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // Records each folder the choice asks about, so that the test can also tell when it did not
    // ask.
    QStringList probed;
    const auto writable = [&](const QString &folder) {
        probed.append(folder);
        return c.programWritable;
    };

    DataFolder::Choice choice = DataFolder::choose(in, writable);
    EXPECT_EQ(int(choice.kind), int(c.kind));
    if (c.problem) {
        // Said, and no other folder taken instead: the site's events stay in one place.
        EXPECT_TRUE(choice.path.isEmpty());
        EXPECT_TRUE(choice.problem.contains(QString::fromUtf8(c.problem))) << choice.problem.toStdString();
        EXPECT_TRUE(choice.problem.contains(in.machineSettings)) << choice.problem.toStdString();
        // A choice that already holds a problem must be turned down by prepare as well, and the
        // next line shows that no personal folder was made on the way.
        EXPECT_FALSE(DataFolder::prepare(choice));
        EXPECT_FALSE(QDir(path("home")).exists());
        return;
    }
    EXPECT_TRUE(choice.problem.isEmpty());
    EXPECT_EQ(choice.path, path(c.folder));
    EXPECT_TRUE(choice.path.endsWith(u'/'));
    // The installed folder is never tried, whoever runs the program.
    if (c.programIsInstalled) {
        // Even a check that would say yes, as it would for root, must not make the installed
        // folder the data folder.
        EXPECT_TRUE(probed.isEmpty());
    }
}

// The order shown is: a folder named in the settings file, then the program's folder if it is
// writable and not the installed one, then the personal folder. Section and key match in any
// letter case, blanks around '=' are allowed, and a folder given with or without its last slash
// ends in exactly one. An empty Folder, or one in another section, counts as not given, while a
// relative one is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataFolderChoice,
    ::testing::Values(Case{"BuildTree", {}, true, false, DataFolder::Kind::Portable, "bin/", nullptr},
                      Case{"ReadOnlyProgramFolder",
                           {},
                           false,
                           false,
                           DataFolder::Kind::PerUser,
                           "home/.local/share/kvr/",
                           nullptr},
                      Case{"InstalledAndWritableAsRoot",
                           {},
                           true,
                           true,
                           DataFolder::Kind::PerUser,
                           "home/.local/share/kvr/",
                           nullptr},
                      Case{"SharedFolderWins", "[Data]\r\nFolder=@ROOT@/srv/kvr\r\n", true, false,
                           DataFolder::Kind::Shared, "srv/kvr/", nullptr},
                      Case{"SharedFolderForTheInstalledProgram", "[data]\nfolder = @ROOT@/srv/kvr/\n", false,
                           true, DataFolder::Kind::Shared, "srv/kvr/", nullptr},
                      Case{"RelativeSharedFolderRefused", "[Data]\nFolder=srv/kvr\n", false, true,
                           DataFolder::Kind::Shared, "",
                           "names the data folder \"srv/kvr\", which is not a full path"},
                      Case{"EmptySharedFolderIgnored", "[Data]\nFolder=\n", true, false,
                           DataFolder::Kind::Portable, "bin/", nullptr},
                      Case{"OtherSectionIgnored", "[Main]\nFolder=@ROOT@/srv/kvr\n", true, false,
                           DataFolder::Kind::Portable, "bin/", nullptr}),
    [](const ::testing::TestParamInfo<Case> &param) { return std::string(param.param.name); });

#ifdef Q_OS_UNIX
namespace {

// Puts the process's file mode mask back after a test that prepares a folder.
class DataFolderPrepare : public ::testing::Test {
protected:
    // Under mask 022 new files can be read by everyone. Starting from it makes the result
    // independent of the account's own mask, and files that come out closed to others show that
    // prepare changed it.
    DataFolderPrepare() : m_savedMask(::umask(022)) {}
    ~DataFolderPrepare() override { ::umask(m_savedMask); }
    static QFile::Permissions modeOf(const QString &path)
    {
        // Qt also reports the rights of the current user in flags of their own. They are masked
        // out, since they would spoil a comparison with owner, group and other flags.
        return QFile::permissions(path) &
               (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    }
    // For the tests that need no group and no settings file; on success the problem handed back is
    // expected to be empty.
    static bool prepare(const QString &path, DataFolder::Kind kind, QString *problem = nullptr)
    {
        DataFolder::Choice choice;
        choice.path = path;
        choice.kind = kind;
        const bool prepared = DataFolder::prepare(choice);
        if (problem)
            *problem = choice.problem;
        return prepared;
    }
    // A shared folder named in a settings file, with the group it names.
    DataFolder::Choice named(const QString &folder, const QString &group) const
    {
        DataFolder::Choice choice;
        choice.path = folder;
        choice.kind = DataFolder::Kind::Shared;
        // The tests that use this helper never write the file; its path matters because it appears
        // in the problem told.
        choice.settingsFile = root.path() + u"/kvr.conf"_s;
        choice.group = group;
        return choice;
    }
    // The name of a group this account is in.
    static QString ownGroup()
    {
        // The entry lies in storage that the next group lookup may overwrite, so the name is
        // copied at once. An account whose group has no entry gives an empty name.
        const struct group *entry = ::getgrgid(::getegid());
        return entry ? QString::fromLocal8Bit(entry->gr_name) : QString();
    }
    static mode_t statMode(const QString &path)
    {
        // Gives the full mode, including the setgid and sticky bits that QFile::permissions does
        // not report. 0 means the call failed, as a real mode also carries the file type.
        struct stat info = {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
    }
    QTemporaryDir root;

private:
    mode_t m_savedMask;
};

} // namespace

// Checks the folder itself and then a file and a folder made in it afterwards, for a personal and
// for a shared data folder.
TEST_F(DataFolderPrepare, ANewFolderAndItsFilesAreTheOwnersOrTheGroupsWhenShared)
{
    const auto owner = QFile::ReadOwner | QFile::WriteOwner;
    const auto group = QFile::ReadGroup | QFile::WriteGroup;
    for (const auto kind : {DataFolder::Kind::PerUser, DataFolder::Kind::Shared}) {
        const bool shared = kind == DataFolder::Kind::Shared;
        const QString folder = root.path() + (shared ? u"/srv/kvr/"_s : u"/home/.local/share/kvr/"_s);
        // A shared folder is made only where the folder above it exists, so srv has to be there.
        // The path below home is left for prepare to make as a whole.
        ASSERT_TRUE(QDir(root.path()).mkpath(u"srv"_s));
        DataFolder::Choice choice = named(folder, ownGroup());
        choice.kind = kind;
        ASSERT_TRUE(DataFolder::prepare(choice)) << choice.problem.toStdString();
        // The modes are 0770 for the shared folder and 0700 for the personal one.
        EXPECT_EQ(modeOf(folder),
                  shared ? (owner | group | QFile::ExeOwner | QFile::ExeGroup) : (owner | QFile::ExeOwner));
        // setgid: what any account makes in it stays the group's.
        EXPECT_EQ((statMode(folder) & S_ISGID) != 0, shared);
        // The file is opened without any rights given, so its mode shows the mask that prepare
        // left: 0666 becomes 0660 when shared and 0600 when personal.
        QFile data(folder + u"KVR.DAT"_s);
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        data.close();
        EXPECT_EQ(modeOf(data.fileName()), shared ? (owner | group) : owner);
        ASSERT_TRUE(QDir(folder).mkdir(u"logs"_s));
        EXPECT_EQ(modeOf(folder + u"logs"_s),
                  shared ? (owner | group | QFile::ExeOwner | QFile::ExeGroup) : (owner | QFile::ExeOwner));
    }
}

TEST_F(DataFolderPrepare, AnExistingFolderKeepsItsModeAndAnImpossibleOneFails)
{
    // The portable folder is the program's: its mode is the site's business.
    ASSERT_TRUE(QFile::setPermissions(root.path(), QFile::permissions(root.path()) | QFile::ReadGroup));
    // Group read was just added, so the mode is not the one a new personal folder would get, and a
    // change by prepare would show.
    const QFile::Permissions before = modeOf(root.path());
    EXPECT_TRUE(prepare(root.path() + u'/', DataFolder::Kind::Portable));
    EXPECT_EQ(modeOf(root.path()), before);

    QFile blocker(root.path() + u"/plain-file"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder above is a plain file, so the folder cannot be made, whatever rights the account
    // has.
    EXPECT_FALSE(prepare(blocker.fileName() + u"/kvr/"_s, DataFolder::Kind::PerUser));
    // No home folder to be had: never the folder the program was started from.
    DataFolder::Choice homeless =
        DataFolder::choose({root.path() + u"/bin"_s, {}, {}, {}}, [](const QString &) { return false; });
    EXPECT_TRUE(homeless.path.isEmpty());
    EXPECT_FALSE(DataFolder::prepare(homeless));
    EXPECT_TRUE(homeless.problem.contains(u"it has no home folder"_s));
    EXPECT_FALSE(DataFolder::canWriteIn(blocker.fileName()));
    EXPECT_TRUE(DataFolder::canWriteIn(root.path()));
    // Hidden files are listed too, so a trial file left behind by the check for writing would
    // show.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"plain-file"_s});
}

// What counts is the right of others to write, bit 0002: 0777 has it and is refused, 02770 and
// 0755 do not. The sticky bit changes nothing, so 01777 is refused as well.
TEST_F(DataFolderPrepare, AFolderThatEveryAccountMayWriteIsRefused)
{
    struct Case {
        const char *name;
        mode_t mode;
        bool refused;
    } cases[] = {{"owner only", 0700, false},           {"owner and group", 0770, false},
                 {"the group's, setgid", 02770, false}, {"others may read", 0755, false},
                 {"everyone may write", 0777, true},    {"everyone may write, sticky", 01777, true}};
    // The rule holds for each kind of folder, the program's own included.
    for (const auto kind :
         {DataFolder::Kind::Shared, DataFolder::Kind::Portable, DataFolder::Kind::PerUser}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + QString(DataFolder::kindText(kind)).toStdString());
            const QString folder = root.path() + u"/data"_s;
            ASSERT_TRUE(QDir().mkpath(folder));
            // The mode is set with chmod because the mask would take bits away from a mode given
            // when the folder is made.
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.mode), 0);
            QString problem;
            EXPECT_EQ(prepare(folder + u'/', kind, &problem), !c.refused);
            if (c.refused) {
                // The text is compared whole. The mode is told in octal without a leading zero, so
                // 0777 reads "777" and 01777 reads "1777".
                EXPECT_EQ(problem,
                          u"The data folder %1/ may be written by every account of this computer (mode %2), "
                          "so any of them could put files or links of its own in place of the site's.\r\n\n"
                          "Ask the administrator to take that right away (chmod o-w %1/)."_s.arg(
                              folder, QString::number(c.mode, 8)));
            } else {
                EXPECT_TRUE(problem.isEmpty());
            }
            EXPECT_EQ(statMode(folder) & 07777, c.mode); // left as it was
            // The next round uses the same path and must start with a new folder.
            ASSERT_TRUE(QDir(folder).removeRecursively());
        }
    }
    // The collector logs the same words on one line.
    EXPECT_EQ(DataFolder::oneLine(u"What is wrong.\r\n\nWhat to do."_s), u"What is wrong. What to do."_s);
}

// prepare replaces the path in the choice with the real one, so later use of the folder no longer
// goes through the link.
TEST_F(DataFolderPrepare, TheFolderIsUsedByItsOwnNameNotThroughALink)
{
    const QString real = root.path() + u"/real"_s;
    ASSERT_TRUE(QDir().mkpath(real));
    ASSERT_TRUE(QFile::link(real, root.path() + u"/linked"_s));
    DataFolder::Choice choice;
    choice.path = root.path() + u"/linked/"_s;
    choice.kind = DataFolder::Kind::PerUser;
    ASSERT_TRUE(DataFolder::prepare(choice));
    // The expected path is resolved as well, since the temporary folder may itself lie below a
    // link.
    EXPECT_EQ(choice.path, QFileInfo(real).canonicalFilePath() + u'/');
}

TEST_F(DataFolderPrepare, AMissingSharedFolderIsMadeForTheNamedGroupOrRefused)
{
    // Without a group name the last two cases would turn into the first one.
    ASSERT_FALSE(ownGroup().isEmpty());
    const QString folder = root.path() + u"/srv/kvr/"_s;
    struct Case {
        const char *name;
        QString group;
        bool parentThere;
        const char *problem; // nullptr: made
    } cases[] = {{"no group named",
                  {},
                  true,
                  "does not exist.\r\n\nAsk the administrator to make it for the site's group"},
                 {"an unknown group", u"kvr-no-such-group"_s, true,
                  "the group kvr-no-such-group named there for it is not known"},
                 {"the folder above missing", ownGroup(), false, "and it cannot be made there"},
                 {"this account's group", ownGroup(), true, nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the case before left, so that parentThere alone decides whether srv exists.
        QDir(root.path() + u"/srv"_s).removeRecursively();
        if (c.parentThere) {
            ASSERT_TRUE(QDir(root.path()).mkpath(u"srv"_s));
        }
        DataFolder::Choice choice = named(folder, c.group);
        EXPECT_EQ(DataFolder::prepare(choice), !c.problem);
        if (c.problem) {
            // Each refusal opens by naming the folder and the settings file that asked for it; the
            // part that differs is checked next.
            EXPECT_TRUE(choice.problem.startsWith(
                u"The data folder %1 named in %2 "_s.arg(folder, root.path() + u"/kvr.conf"_s)))
                << choice.problem.toStdString();
            EXPECT_TRUE(choice.problem.contains(QString::fromUtf8(c.problem)))
                << choice.problem.toStdString();
            EXPECT_FALSE(QFileInfo::exists(folder));
            continue;
        }
        EXPECT_TRUE(choice.problem.isEmpty());
        // 02770 is full access for owner and group, nothing for others, and the setgid bit.
        EXPECT_EQ(statMode(folder) & 07777, mode_t(02770));
        struct stat info = {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
        EXPECT_EQ(info.st_gid, ::getegid());
    }
}

TEST_F(DataFolderPrepare, AMissingSharedFolderOfAGroupThisAccountIsNotInIsRefused)
{
    // The refusal rests on the account's lack of rights, which root does not have.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may give a folder to any group";
    }
    // A group this account is not in.
    QString other;
    // The first call only asks for the number of groups, and the second fills the list. A failure
    // gives -1, which is raised to 0 so that it does not become a huge size.
    std::vector<gid_t> mine(size_t(std::max(::getgroups(0, nullptr), 0)));
    mine.resize(size_t(std::max(::getgroups(int(mine.size()), mine.data()), 0)));
    ::setgrent();
    while (const struct group *entry = ::getgrent()) {
        // The effective group is compared separately, because getgroups need not include it in its
        // list.
        if (entry->gr_gid != ::getegid() &&
            std::find(mine.begin(), mine.end(), entry->gr_gid) == mine.end()) {
            // Copied before the walk through the group database is closed, as the entry belongs to
            // that walk.
            other = QString::fromLocal8Bit(entry->gr_name);
            break;
        }
    }
    ::endgrent();
    if (other.isEmpty()) {
        GTEST_SKIP() << "this account is in every group";
    }
    ASSERT_TRUE(QDir(root.path()).mkpath(u"srv"_s));
    const QString folder = root.path() + u"/srv/kvr/"_s;
    DataFolder::Choice choice = named(folder, other);
    EXPECT_FALSE(DataFolder::prepare(choice));
    EXPECT_TRUE(choice.problem.contains(
        u"this account cannot make it for the group %1 (it is not in that group)"_s.arg(other)))
        << choice.problem.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// A settings file that is there but cannot be read may name a shared folder. Going on with another
// folder would split the site's data, so the choice has to stop.
TEST_F(DataFolderPrepare, AnUnreadableSettingsFileStopsRatherThanFallingBack)
{
    ASSERT_TRUE(QDir(root.path()).mkpath(u"bin"_s));
    // Given by position: the program's folder, no installed folder, the settings file and the
    // personal folder.
    DataFolder::Inputs in{
        root.path() + u"/bin"_s, {}, root.path() + u"/kvr.conf"_s, root.path() + u"/home/kvr"_s};
    const auto expectRefused = [&] {
        // The check says yes, so bin would be chosen at once if the unreadable file were taken for
        // a missing one.
        DataFolder::Choice choice = DataFolder::choose(in, [](const QString &) { return true; });
        EXPECT_TRUE(choice.path.isEmpty());
        EXPECT_EQ(choice.problem,
                  u"The settings file %1 cannot be read by this account, so the data folder it may "
                  "name for the site is not known.\r\n\nAsk the administrator to make it readable "
                  "for every account (mode 0644)."_s.arg(in.machineSettings));
        EXPECT_FALSE(DataFolder::prepare(choice));
    };
    {
        SCOPED_TRACE("a folder in its place");
        ASSERT_TRUE(QDir(root.path()).mkdir(u"kvr.conf"_s));
        expectRefused();
        // Each block clears the path again, because the next one puts something else in the same
        // place.
        ASSERT_TRUE(QDir(in.machineSettings).removeRecursively());
    }
    {
        SCOPED_TRACE("a link to nowhere");
        // A check for existence that follows links calls this one missing, although something does
        // stand at the path.
        ASSERT_TRUE(QFile::link(root.path() + u"/nowhere"_s, in.machineSettings));
        expectRefused();
        ASSERT_TRUE(QFile::remove(in.machineSettings));
    }
    // Root can read a file whatever its mode, so this block would not give a refusal there.
    if (::geteuid() != 0) {
        SCOPED_TRACE("no right to read it");
        QFile conf(in.machineSettings);
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("[Data]\nFolder=/srv/kvr\n");
        conf.close();
        ASSERT_TRUE(QFile::setPermissions(in.machineSettings, QFile::WriteOwner));
        expectRefused();
    }
    // None of the refusals may have made the personal folder on the side.
    EXPECT_FALSE(QFileInfo::exists(in.userFolder));
}
#endif
