/*
 * Checks the user list's CSV format and the menu actions built on it. The UserCsv tests work on
 * bytes alone: exportBytes writes a site, parse turns bytes into a CsvImport and apply copies that
 * into a site. The UserFilesTest tests run the menu handlers, with FixedDialogs supplying the
 * paths and FakeMessageService the answers to questions, so both have to be prepared before a
 * call. They also cover the text listing, the remembered folder and the reset of the model's order
 * after an import.
 */
#include "FakeMessageService.h"
#include "SiteFixtures.h"

#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "site/UserCsv.h"
#include "site/UserFiles.h"
#include "site/UsersModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

using test::code;

// Only the header gets a line end here; `lines` bring their own, which lets a test mix CRLF, LF
// and CR.
QByteArray csv(const QByteArray &lines)
{
    return UserCsv::header() + "\r\n" + lines;
}

TEST(UserCsv, RoundTripKeepsCommasAndQuotes)
{
    SiteData site;
    SiteDataFile::setDefaults(site);
    site.Users[0] = {u"Smith, John"_s, code(u"1234"_s), {1, 2, 5, 6, 9, 10, 0, 4}, 9};
    site.Users[1] = {u"Ann \"Nan\" Lee"_s, code(u"12*#"_s), {2, 0, 0, 0, 0, 0, 0, 0}, 0};
    site.Users[2] = {u"\"quoted, both\""_s, NoCode, {}, 0};
    site.Users[799] = {u"Zoë Œuvre"_s, code(u"987654321"_s), {8, 0, 0, 0, 0, 0, 0, 1}, 0};
    const QByteArray bytes = UserCsv::exportBytes(site);
    const QList<QByteArray> lines = bytes.split('\n');
    EXPECT_EQ(lines[0], UserCsv::header() + "\r");
    // Each mode byte becomes two columns, its low two bits first and then the next two: 6 is 2 + 1
    // * 4 and is written as 2,1, while 9 is 1 + 2 * 4 and is written as 1,2. Slot numbers in the
    // file count from 0.
    EXPECT_EQ(lines[1], "0,\"Smith, John\",1234,1,0,2,0,1,1,2,1,1,2,2,2,0,0,0,1\r");
    EXPECT_EQ(lines[2], "1,\"Ann \"\"Nan\"\" Lee\",12*#,2,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r");
    EXPECT_EQ(lines[4], "3,,,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r");
    // The header, one line per slot and the empty piece that split yields after the last line end.
    EXPECT_EQ(lines.size(), UserCount + 2);

    SiteData back;
    SiteDataFile::setDefaults(back);
    // Slot 3 is blank in the file, so the comparison below fails if this name survives the import.
    back.Users[3].Name = u"to be cleared"_s;
    const CsvImport import = UserCsv::parse(bytes);
    ASSERT_TRUE(import.headerOk);
    EXPECT_EQ(import.skipped, 0);
    UserCsv::apply(back, import, true);
    // Only these three fields are compared, as the rows carry nothing else of a user; the 9 given
    // to slot 0 after its modes has no column.
    for (int i = 0; i < UserCount; ++i) {
        EXPECT_EQ(back.Users[i].Name, site.Users[i].Name) << i;
        EXPECT_EQ(back.Users[i].Code, site.Users[i].Code) << i;
        EXPECT_EQ(back.Users[i].OutputModes, site.Users[i].OutputModes) << i;
    }
}

TEST(UserCsv, LinesAsFilesWrittenBeforeNamesWereEscaped)
{
    // Names without quotes read as always; a quoted name takes the text after
    // its closing quote up to the next comma; a missing closing quote takes
    // the rest of the line as the name.
    struct Case {
        QByteArray line;
        QString name;
        QString code;
    };
    // Blanks are trimmed at both ends, also inside quotes; a quote later in the name does not open
    // a quoted field; two quotes inside a quoted name give one; and names are cut to 32
    // characters. Missing fields read as empty.
    const Case cases[] = {
        {"5,  Plain Name  ,1234", u"Plain Name"_s, u"1234"_s},
        {"5,O\"Brien,1234", u"O\"Brien"_s, u"1234"_s},
        {"5,\"  Lead, Trail\"x ,1234", u"Lead, Trailx"_s, u"1234"_s},
        {"5,\"no end, 1234,1,1", u"no end, 1234,1,1"_s, QString()},
        {"5,\"A\"\"B\",555", u"A\"B"_s, u"555"_s},
        {"5,Name", u"Name"_s, QString()},
        {"5", QString(), QString()},
        {"5,ThisNameIsFarLongerThanThirtyTwoCharactersInAll,123", u"ThisNameIsFarLongerThanThirtyTwo"_s, u"123"_s},
        {"5,Code Ends,12x34", u"Code Ends"_s, u"12"_s}, // a wrong character ends the code
    };
    for (const Case &c : cases) {
        const CsvImport import = UserCsv::parse(csv(c.line));
        ASSERT_EQ(import.users.size(), 1) << c.line.constData();
        EXPECT_EQ(import.users[0].slot, 5);
        EXPECT_EQ(import.users[0].name, c.name) << c.line.constData();
        EXPECT_EQ(CodeToText(import.users[0].code), c.code) << c.line.constData();
    }
}

TEST(UserCsv, ImportRules)
{
    // Four lines count as skipped: those for slots 900, x and -1, and the two-digit code at slot
    // 10. The empty line is not counted, and a blank code is accepted as no code.
    const CsvImport import = UserCsv::parse(csv("900,Far,1234\r\n"
                                                "\r\n"
                                                "x,NoNumber,1234\n"
                                                "-1,Negative,1234\r"
                                                "10,Short,12\n"
                                                "11,Modes,1234,7,-1,abc,2,,1\n"
                                                "12,Blank code,\n"));
    ASSERT_TRUE(import.headerOk);
    EXPECT_EQ(import.skipped, 4);
    EXPECT_EQ(import.lastSkip, CsvImport::Skip::ShortCode);
    EXPECT_EQ(import.warning(), u"The users with codes of less than 3 digits were not imported."_s);
    ASSERT_EQ(import.users.size(), 2);
    EXPECT_EQ(import.users[0].slot, 11);
    // Modes above 2 become 2, and negative, non-numeric or missing ones become 0. So 7,-1 gives 2
    // + 0 * 4 = 2, abc,2 gives 0 + 2 * 4 = 8, and the empty field followed by 1 gives 4.
    EXPECT_EQ(import.users[0].modes, (std::array<uint8_t, 8>{2, 8, 4, 0, 0, 0, 0, 0}));
    EXPECT_EQ(import.users[1].code, NoCode);

    // The same two kinds of skipped line in the other order give the other text: the warning
    // speaks of the last one only.
    EXPECT_EQ(UserCsv::parse(csv("10,Short,12\n900,Far,1234\n")).warning(),
              u"There were some users with invalid locations specified."_s);

    // Headers that are not ours: nothing is read.
    const QByteArray wrong[] = {"", "\r\n", UserCsv::header().toLower() + "\r\n5,A,123",
                                UserCsv::header().replace(',', ';') + "\r\n", "\x89PNG\r\n\x1a\n\0\0\0",
                                UserCsv::header() + ",Extra\r\n5,A,123"};
    for (const QByteArray &bytes : wrong) {
        const CsvImport bad = UserCsv::parse(bytes);
        EXPECT_FALSE(bad.headerOk);
        // Two of the inputs have a well-formed row after the wrong header, so this shows that the
        // rows are not read then.
        EXPECT_TRUE(bad.users.isEmpty());
    }
    // LF and CR line ends, and a header alone.
    EXPECT_EQ(UserCsv::parse(QByteArray(UserCsv::header() + "\n3,A,123\n4,B,456")).users.size(), 2);
    EXPECT_EQ(UserCsv::parse(QByteArray(UserCsv::header() + "\r3,A,123\r4,B,456\r")).users.size(), 2);
    EXPECT_TRUE(UserCsv::parse(UserCsv::header()).headerOk);
}

class FixedDialogs : public FileDialogs {
public:
    QString getSaveFileName(const QString &, const QString &folder, const QStringList &filters,
                            int &filterIndex) override
    {
        seenFolders.append(folder);
        seenFilters.append(filters);
        // The index handed back counts from 0, while the tests expect `UsersSaveFilter` to count
        // from 1: 0 is stored as 1.
        filterIndex = chosenFilter;
        return savePath;
    }
    QString getOpenFileName(const QString &, const QString &, const QStringList &) override { return openPath; }
    QString savePath;
    QString openPath;
    int chosenFilter = 0;
    QStringList seenFolders;
    QList<QStringList> seenFilters;
};

class UserFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SiteDataFile::setDefaults(site);
        site.Users[1] = {u"Ann"_s, code(u"1234"_s), {}, 0};
    }
    QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
    SiteData site;
    AppState state;
    FixedDialogs dialogs;
    test::FakeMessageService messages;
    int savePathWrites = 0;
    // Built from the members above, so it stays below them. The callback counts how often the save
    // folder is stored.
    UserFiles files{site, state, dialogs, messages, [this] { ++savePathWrites; }};
};

TEST_F(UserFilesTest, SaveAppendsTxtKeepsBakAndRemembersTheFolder)
{
    UsersModel model(site, QFont());
    dialogs.savePath = dir.filePath(u"list"_s);
    EXPECT_TRUE(files.SaveMenuItemClick(model));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"list.txt"_s)));
    EXPECT_EQ(state.UsersSavePath, QDir(dir.path()).absolutePath());
    EXPECT_EQ(state.UsersSaveFilter, 1);
    EXPECT_EQ(savePathWrites, 1);

    // Overwriting keeps the old file as .BAK; No writes nothing but still
    // stores the folder.
    write(dir.filePath(u"list.txt"_s), "old listing");
    dialogs.savePath = dir.filePath(u"list.txt"_s);
    messages.answers = {MsgNo};
    EXPECT_FALSE(files.SaveMenuItemClick(model));
    EXPECT_EQ(read(dir.filePath(u"list.txt"_s)), "old listing");
    EXPECT_EQ(savePathWrites, 2);
    messages.answers = {MsgYes};
    EXPECT_TRUE(files.SaveMenuItemClick(model));
    EXPECT_EQ(read(dir.filePath(u"list.BAK"_s)), "old listing");
    EXPECT_TRUE(read(dir.filePath(u"list.txt"_s)).startsWith("No. \t"));
    EXPECT_EQ(messages.shown.last().title, u"Warning"_s);
    EXPECT_EQ(messages.shown.last().text, u"Overwrite existing file?"_s);

    // A dotted folder name: no ".txt" either way; the second filter never adds one.
    QDir(dir.path()).mkdir(u"a.b"_s);
    dialogs.savePath = dir.filePath(u"a.b/plain"_s);
    EXPECT_TRUE(files.SaveMenuItemClick(model));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"a.b/plain"_s)));
    dialogs.savePath = dir.filePath(u"other"_s);
    dialogs.chosenFilter = 1;
    EXPECT_TRUE(files.SaveMenuItemClick(model));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"other"_s)));
    EXPECT_EQ(state.UsersSaveFilter, 2);

    // A folder that cannot be written: the error box.
    dialogs.chosenFilter = 0;
    // Opening a file for writing does not create folders, so the missing one makes the save fail.
    dialogs.savePath = dir.filePath(u"missing/folder/x.txt"_s);
    EXPECT_FALSE(files.SaveMenuItemClick(model));
    EXPECT_EQ(messages.shown.last().text, u"Error writing users file."_s);
}

TEST_F(UserFilesTest, ExportThenImportThroughFiles)
{
    dialogs.savePath = dir.filePath(u"users"_s);
    EXPECT_TRUE(files.ExportMenuItemClick());
    const QString path = dir.filePath(u"users.csv"_s);
    ASSERT_TRUE(QFile::exists(path));

    // Edited by hand: a new user, one outside the slots.
    write(path, read(path) + "7,\"Hand, Made\",4321,1,1\r\n900,Far,5555\r\n");
    UsersModel model(site, QFont());
    // Sorting first shows that an import puts the model back into slot order, with row 7 being
    // slot 7 again.
    model.sortBy(UsersModel::NameColumn);
    dialogs.openPath = path;
    messages.answers = {MsgNo};
    EXPECT_TRUE(files.ImportMenuItemClick(model));
    // The export had already written a blank row for slot 7, so the added row is the second for
    // that slot and must win. Its modes 1,1 give 1 + 1 * 4 = 5.
    EXPECT_EQ(site.Users[7].Name, u"Hand, Made"_s);
    EXPECT_EQ(site.Users[7].OutputModes[0], 5);
    EXPECT_EQ(site.Users[1].Name, u"Ann"_s);
    EXPECT_EQ(model.sortColumn(), int(UsersModel::NoColumn));
    EXPECT_EQ(model.slotAt(7), 7);
    EXPECT_EQ(model.text(7, UsersModel::NameColumn), u"Hand, Made"_s);
    EXPECT_EQ(messages.shown.last().icon, MsgIcon::Warning);
    EXPECT_EQ(messages.shown.last().text, u"There were some users with invalid locations specified."_s);

    // Cancel to the delete question, a file of another kind: nothing changes.
    const auto before = site.Users;
    messages.answers = {MsgCancel};
    EXPECT_FALSE(files.ImportMenuItemClick(model));
    write(path, QByteArray(1000, 'x'));
    messages.answers = {MsgYes};
    EXPECT_FALSE(files.ImportMenuItemClick(model));
    EXPECT_EQ(messages.shown.last().text, u"Incorrect file format for user import."_s);
    dialogs.openPath = dir.filePath(u"absent.csv"_s);
    messages.answers = {MsgYes};
    EXPECT_FALSE(files.ImportMenuItemClick(model));
    EXPECT_EQ(messages.shown.last().text, u"Error opening file for import."_s);
    // `before` is a copy, compared after all three failed imports. Two of them had Yes ready for
    // the delete question, so no user may be deleted until the file has been opened and its header
    // accepted.
    EXPECT_EQ(site.Users, before);

    // Overwrite refused: the export writes nothing.
    dialogs.savePath = path;
    messages.answers = {MsgNo};
    EXPECT_FALSE(files.ExportMenuItemClick());
    EXPECT_EQ(read(path), QByteArray(1000, 'x'));
}

} // namespace
} // namespace kvr
