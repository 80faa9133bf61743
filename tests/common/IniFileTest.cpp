/*
 * Checks IniFile's typed reads, its writes and its batching against a real KVR.INI in a temporary
 * folder. A test either puts raw bytes there or starts with no file, runs IniFile on path(), and
 * compares the values read or the exact bytes on disk. Several tests open a second IniFile on the
 * same path, because the object that wrote could answer from memory and hide a write that never
 * reached the file.
 */
#include "common/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "SettingsFileFixture.h"

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

using IniFileTest = test::SettingsFileFixture;

TEST_F(IniFileTest, NamesCompareWithoutLetterCase)
{
    put("[main]\r\nautochecktime=42\r\n");
    IniFile ini(path());
    EXPECT_TRUE(ini.keyExists(u"MAIN"_s, u"AutoCheckTime"_s));
    EXPECT_EQ(ini.readInteger(u"Main"_s, u"AUTOCHECKTIME"_s, 5), 42);

    // A write to differently spelt names replaces the existing line.
    ini.writeInteger(u"MAIN"_s, u"AutoCheckTime"_s, 7);
    // The line keeps the file's own spelling of section and key; just the value changes from 42 to
    // 7, and no second key is added.
    EXPECT_EQ(bytes(), QByteArray("[main]\r\nautochecktime=7\r\n"));
}

TEST_F(IniFileTest, MissingKeysSectionsAndFilesGiveTheDefault)
{
    // Top and Left stand in different sections, so a lookup that ignored the section would find
    // Left under Main and return 2 instead of 99.
    put("[Main]\r\nTop=1\r\n[Other]\r\nLeft=2\r\n");
    IniFile ini(path());
    EXPECT_FALSE(ini.keyExists(u"Main"_s, u"Left"_s)); // belongs to another section
    EXPECT_EQ(ini.readInteger(u"Main"_s, u"Left"_s, 99), 99);
    EXPECT_EQ(ini.readString(u"Nowhere"_s, u"Top"_s, u"dflt"_s), u"dflt"_s);
    EXPECT_TRUE(ini.readBool(u"Nowhere"_s, u"Top"_s, true));

    IniFile missing(dir.filePath(u"none.ini"_s));
    EXPECT_FALSE(missing.keyExists(u"Main"_s, u"Top"_s));
    EXPECT_FALSE(QFile::exists(dir.filePath(u"none.ini"_s))); // reading creates nothing
}

TEST_F(IniFileTest, IntegerAndBoolReads)
{
    // The default for the bool is true, so a non-zero number and an unreadable value look alike
    // there; the row "0" is the one that must give false. Even the text "false" is no number and
    // falls back to true.
    struct Case {
        const char *value;
        int integer;  // read with default -7
        bool boolean; // read with default true
    };
    // A value counts as an integer when the whole text, after trimming, is a decimal number that
    // fits an int: 2147483647 is read, 2147483648 is one too many and gives -7. The lowest int is
    // spelt as a subtraction because the literal 2147483648 does not fit an int.
    const Case cases[] = {
        {"12", 12, true},
        {"-1", -1, true},
        {"+5", 5, true},
        {"0", 0, false},
        {"  33  ", 33, true},
        {"12abc", -7, true},
        {"0x00FF00", -7, true},
        {"7 8", -7, true},
        {"\" 7 \"", -7, true}, // blanks inside quotes belong to the value
        {"1.5", -7, true},
        {"abc", -7, true},
        {"", -7, true},
        {"-", -7, true},
        {"true", -7, true},
        {"false", -7, true},
        {"2147483647", 2147483647, true},
        {"2147483648", -7, true},
        {"-2147483648", -2147483647 - 1, true},
        {"99999999999999999999", -7, true},
        {"\"8\"", 8, true},
    };
    for (const Case &c : cases) {
        // put() replaces the whole file and a new IniFile is built for each row, so no value
        // carries over from the row before.
        put("[S]\r\nK=" + QByteArray(c.value) + "\r\n");
        IniFile ini(path());
        EXPECT_EQ(ini.readInteger(u"S"_s, u"K"_s, -7), c.integer) << c.value;
        EXPECT_EQ(ini.readBool(u"S"_s, u"K"_s, true), c.boolean) << c.value;
    }
}

TEST_F(IniFileTest, StringsKeepBackslashesAndSemicolonsAndLoseQuotes)
{
    // Blanks around the equals sign and at the line's end are dropped, a semicolon inside a value
    // starts no comment, and a quote without its partner stays part of the text.
    put("[S]\r\nPath = C:\\Data\\Logs;old \r\nQuoted=\"a b\"\r\nHalf=\"a\r\nEmpty=\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readString(u"S"_s, u"Path"_s, {}), u"C:\\Data\\Logs;old"_s);
    EXPECT_EQ(ini.readString(u"S"_s, u"Quoted"_s, {}), u"a b"_s);
    EXPECT_EQ(ini.readString(u"S"_s, u"Half"_s, {}), u"\"a"_s);
    EXPECT_TRUE(ini.keyExists(u"S"_s, u"Empty"_s));
    // A key with nothing after the equals sign is present, so it gives an empty string and not the
    // default "x".
    EXPECT_EQ(ini.readString(u"S"_s, u"Empty"_s, u"x"_s), QString());
}

TEST_F(IniFileTest, WritesReachTheFileAtOnceAndASecondReaderSeesThem)
{
    IniFile writer(path());
    writer.writeBool(u"Main"_s, u"ShowToolbar"_s, false);
    writer.writeBool(u"Main"_s, u"AutoCheck"_s, true);
    writer.writeString(u"Events"_s, u"SavePath"_s, u"/home/x"_s);

    IniFile reader(path());
    EXPECT_FALSE(reader.readBool(u"Main"_s, u"ShowToolbar"_s, true));
    EXPECT_TRUE(reader.readBool(u"Main"_s, u"AutoCheck"_s, false));
    EXPECT_EQ(reader.readString(u"Events"_s, u"SavePath"_s, {}), u"/home/x"_s);
    // Bools are stored as 0 and 1. A blank line separates a new section from the one before it,
    // but none is put ahead of the first section.
    EXPECT_EQ(bytes(),
              QByteArray("[Main]\r\nShowToolbar=0\r\nAutoCheck=1\r\n\r\n[Events]\r\nSavePath=/home/x\r\n"));

    writer.deleteKey(u"main"_s, u"showtoolbar"_s);
    EXPECT_FALSE(IniFile(path()).keyExists(u"Main"_s, u"ShowToolbar"_s));
}

TEST_F(IniFileTest, ABatchWritesTheFileOnceAtItsEnd)
{
    IniFile ini(path());
    {
        const IniFile::Batch outer(ini);
        ini.writeInteger(u"Main"_s, u"Top"_s, 1);
        {
            const IniFile::Batch inner(ini);
            ini.writeInteger(u"Main"_s, u"Left"_s, 2);
        }
        // The inner batch has ended by now, yet nothing may be on disk: the write waits until the
        // outermost batch ends.
        EXPECT_FALSE(QFile::exists(path()));
        EXPECT_EQ(ini.readInteger(u"Main"_s, u"Left"_s, 0), 2); // held in memory meanwhile
    }
    EXPECT_EQ(bytes(), QByteArray("[Main]\r\nTop=1\r\nLeft=2\r\n"));
    ini.writeInteger(u"Main"_s, u"Top"_s, 3); // later writes go straight through again
    EXPECT_EQ(IniFile(path()).readInteger(u"Main"_s, u"Top"_s, 0), 3);
}

TEST_F(IniFileTest, RewritesKeepCommentsUnknownLinesAndOrder)
{
    // LF line ends are read; the rewrite uses CRLF throughout.
    put("; settings\n\n[Main]\nTop=1\ngarbage line\n; note\nLeft=2\n\n[Colours]\nBackground=3\n");
    IniFile ini(path());
    ini.writeInteger(u"Main"_s, u"Left"_s, 20);
    // The new line goes directly after Left=20, before the blank line that parts [Main] from
    // [Colours].
    ini.writeInteger(u"Main"_s, u"Width"_s, 30);     // new key: end of its section
    ini.writeInteger(u"Print"_s, u"FontSize"_s, 10); // new section: end of the file
    EXPECT_EQ(bytes(),
              QByteArray("; settings\r\n\r\n[Main]\r\nTop=1\r\ngarbage line\r\n; note\r\nLeft=20\r\n"
                         "Width=30\r\n\r\n[Colours]\r\nBackground=3\r\n\r\n[Print]\r\nFontSize=10\r\n"));
    EXPECT_FALSE(ini.keyExists(u"Main"_s, u"; note"_s));
}

TEST_F(IniFileTest, DuplicatesUseTheFirstAndLineBreaksCannotAddKeys)
{
    // The second [Main] is not merged into the first, so its Left=5 is not found.
    put("[Main]\r\nTop=1\r\nTop=2\r\n[Main]\r\nLeft=5\r\n");
    IniFile ini(path());
    EXPECT_EQ(ini.readInteger(u"Main"_s, u"Top"_s, 0), 1);
    EXPECT_FALSE(ini.keyExists(u"Main"_s, u"Left"_s));

    ini.writeString(u"Main"_s, u"Font"_s, u"Arial\r\n[Evil]\nKey=1"_s);
    IniFile again(path());
    EXPECT_FALSE(again.keyExists(u"Evil"_s, u"Key"_s));
    // Each CR and each LF became one blank: two after Arial for the CRLF, one before Key for the
    // lone LF.
    EXPECT_EQ(again.readString(u"Main"_s, u"Font"_s, {}), u"Arial  [Evil] Key=1"_s);
}

TEST_F(IniFileTest, TextIsWindows1252)
{
    IniFile ini(path());
    // The euro sign tells the encodings apart: it is the single byte 0x80 in Windows-1252, has no
    // place in Latin-1 and takes three bytes in UTF-8.
    const QString text = u"Caf\u00e9 \u20ac \u00fc"_s;
    ini.writeString(u"Users"_s, u"SavePath"_s, text);
    EXPECT_EQ(bytes(), QByteArray("[Users]\r\nSavePath=Caf\xe9 \x80 \xfc\r\n"));
    EXPECT_EQ(IniFile(path()).readString(u"Users"_s, u"SavePath"_s, {}), text);
}

TEST_F(IniFileTest, GarbageAndEmptyFilesReadAsDefaults)
{
    // The length 13 is given because the content begins with a zero byte, where a plain C string
    // would end. It also ends without a line break, so the new section must still start on a line
    // of its own to be read back.
    for (const QByteArray &content : {QByteArray(), QByteArray("\x00\xff\x01[\r\n=\r\n]]]\x80", 13)}) {
        put(content);
        IniFile ini(path());
        EXPECT_EQ(ini.readInteger(u"Main"_s, u"Top"_s, 4), 4);
        ini.writeInteger(u"Main"_s, u"Top"_s, 8);
        EXPECT_EQ(IniFile(path()).readInteger(u"Main"_s, u"Top"_s, 4), 8);
        EXPECT_TRUE(bytes().startsWith(content)); // the odd lines are kept
    }
}

TEST_F(IniFileTest, AFailedWriteKeepsTheValueInMemory)
{
    // The path is a folder: nothing can be written there.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"KVR.INI"_s));
    IniFile ini(path());
    ini.writeInteger(u"Main"_s, u"Top"_s, 12);
    // The failed write must neither lose the value nor bring back the default 0 for this object.
    EXPECT_EQ(ini.readInteger(u"Main"_s, u"Top"_s, 0), 12);
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

} // namespace
} // namespace kvr
