/*
 * Runs AppSettings against a real INI file and checks both directions: what a given text becomes
 * in AppState and MainWindowSettings, and which keys and values end up in the file. Most tests
 * store a text with put(), open an IniFile on it and hand that, together with an AppState, to one
 * AppSettings. A full read goes through readAtCreate, readWindowState and readAtActivate in that
 * order, and writeAtClose is its counterpart. Results in the file are checked through a second
 * IniFile on the same path or through the raw bytes, so that they come from the file and not from
 * the object that wrote it.
 */
#include "common/AppSettings.h"

#include "common/AppState.h"
#include "common/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SettingsFileFixture.h"

using namespace Qt::StringLiterals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace kvr {
namespace {

// put(), path() and bytes() come from the base fixture. This class adds a view of the file without
// its values, so that a test can compare which keys exist and in which order.
class AppSettingsTest : public test::SettingsFileFixture {
protected:
    // "Section/Key" for every key line of the file, in file order.
    QStringList keysInFile() const
    {
        QStringList keys;
        // Stays empty until the first header, so a key above every section would be listed as
        // "/Key".
        QString section;
        for (const QByteArray &line : bytes().split('\n')) {
            // Splitting at '\n' leaves the '\r' of each line end behind; trimming removes it, and
            // without that the closing bracket would not be the last character below.
            const QString text = QString::fromLatin1(line).trimmed();
            // A header loses its first and last character: "[Main]" has six, and mid(1, 4) gives
            // "Main". A key ends at the first '=', so a value may hold more of them.
            if (text.startsWith(u'['))
                section = text.mid(1, text.size() - 2);
            else if (text.contains(u'='))
                keys.append(section + u'/' + text.left(text.indexOf(u'=')));
        }
        return keys;
    }
};

// Follows one start on an empty file. readAtCreate must leave the file untouched, and only the two
// later calls may put keys into it.
TEST_F(AppSettingsTest, EmptyFileGivesDefaultsAndActivationWritesItsKeys)
{
    put(QByteArray());
    IniFile ini(path());
    AppState state;
    AppSettings settings(ini, state);

    // The caller's rectangle goes in before the read, because a missing Top or Width key keeps the
    // value already there. 11 and 1028 must therefore come out again.
    MainWindowSettings window;
    window.Top = 11; // the designed rectangle
    window.Width = 1028;
    settings.readAtCreate(window);
    EXPECT_EQ(window.Top, 11);
    EXPECT_EQ(window.Width, 1028);
    EXPECT_THAT(window.ListColumns, ElementsAre(150, 300, 200, 60, 300));
    EXPECT_TRUE(window.ShowToolbar);
    EXPECT_TRUE(window.AutoCheck);
    EXPECT_EQ(state.DisplayFont.family(), u"Courier New"_s);
    EXPECT_EQ(state.DisplayFont.pointSize(), 8);
    EXPECT_FALSE(state.DisplayFont.bold());
    EXPECT_EQ(state.AutoCheckTime, 5);
    EXPECT_EQ(state.Colours, DefaultColours);
    // -1 marks a margin that was never set; 0 is a real margin, as the test of the margins at
    // close shows.
    EXPECT_EQ(state.PrintTopMargin, -1);
    EXPECT_EQ(bytes(), QByteArray()); // reading writes nothing

    // The argument is the value to use when the file has no WindowState key.
    EXPECT_EQ(settings.readWindowState(2), 2);
    settings.readAtActivate();
    // The list is exact and ordered: a further key written at activation, or the same keys in
    // another order, fails here.
    EXPECT_THAT(keysInFile(),
                ElementsAre(u"Main/WindowState"_s, u"Main/ComPort"_s, u"Events/LogOneMinLockout"_s,
                            u"Events/LogDoorForcedOpen"_s, u"Events/LogDOTL"_s, u"Events/LogEgress"_s,
                            u"Events/LogInvalidCode"_s));
    // The fallback of -1 differs from both expected values, so a key that is missing or not a
    // number cannot pass for a stored one.
    EXPECT_EQ(IniFile(path()).readInteger(u"Main"_s, u"WindowState"_s, -1), 2);
    EXPECT_EQ(IniFile(path()).readInteger(u"Main"_s, u"ComPort"_s, -1), 1);
}

// A value that is not wholly a number keeps the key's default, whatever
// kind of number the key holds; blanks around the value do not matter.
TEST_F(AppSettingsTest, ValuesThatAreNotWholeNumbersKeepTheKeysDefault)
{
    // One setting of each sort: a colour, a switch, a clamped number, a column width and a margin
    // whose default is negative.
    struct Kind {
        const char *section;
        const char *key;
        int defaultValue;
        // Fetches the setting from whichever of the two structures holds it and turns it into an
        // int, so that one comparison serves every kind.
        std::function<int(const AppState &, const MainWindowSettings &)> value;
    };
    // The third entry of each row must match the default that AppSettings uses for the key;
    // changing a default there means changing it here too.
    const Kind kinds[] = {
        {"Colours", "AlarmEvent", 0x0000FF,
         [](const AppState &s, const MainWindowSettings &) { return int(s.Colours[AlarmColour]); }},
        {"Main", "ShowToolbar", 1, [](const AppState &, const MainWindowSettings &w) { return int(w.ShowToolbar); }},
        {"Main", "AutoCheckTime", 5, [](const AppState &s, const MainWindowSettings &) { return s.AutoCheckTime; }},
        {"Main", "EventCol", 300,
         [](const AppState &, const MainWindowSettings &w) { return w.ListColumns[1]; }},
        {"Print", "TopMargin", -1, [](const AppState &s, const MainWindowSettings &) { return s.PrintTopMargin; }},
    };
    struct Value {
        const char *text;
        std::optional<int> read; // empty: the key's default
    };
    // Quotes around the whole value are taken off, so "12" in quotes reads as 12. Blanks inside
    // the quotes stay part of the value, so the quoted 7 is not a number, while the unquoted 0
    // with blanks around it is.
    const Value values[] = {
        {"12abc", std::nullopt}, {"0x00FF00", std::nullopt}, {"\" 7 \"", std::nullopt},
        {"abc", std::nullopt},   {"", std::nullopt},         {" 0 ", 0},
        {"\"12\"", 12},        {"12", 12},
    };
    for (const Kind &k : kinds) {
        for (const Value &v : values) {
            SCOPED_TRACE(std::string(k.key) + "=" + v.text);
            put(QByteArray("[") + k.section + "]\r\n" + k.key + "=" + v.text + "\r\n");
            // The file, the IniFile and both structures are new for each pair, so a value read in
            // an earlier round cannot hide a failed read in this one.
            IniFile ini(path());
            AppState state;
            AppSettings settings(ini, state);
            MainWindowSettings window;
            settings.readAtCreate(window);
            // For AutoCheckTime, "12" gives 12 and "12abc" gives the default 5.
            int expected = v.read.value_or(k.defaultValue);
            // A switch comes back as 0 or 1, whatever number is stored: "12" reads as true, so the
            // expected 12 becomes 1.
            if (std::string_view(k.key) == "ShowToolbar")
                expected = expected != 0;
            EXPECT_EQ(k.value(state, window), expected);
        }
    }
}

TEST_F(AppSettingsTest, ActivationReadsStoredKeysAndDropsOldOnes)
{
    // Two of the keys under Events are old ones that must go, two are current ones stored as 0,
    // and LogInvalidCode is left out so that its default has to be filled in.
    put("[Main]\r\nWindowState=1\r\nComPort=7\r\n[Events]\r\nShowControllerName=1\r\nLogDOTL=0\r\n"
        "ShowEgressReleased=0\r\nLogEgress=0\r\n");
    IniFile ini(path());
    AppState state;
    AppSettings settings(ini, state);

    // The stored 1 wins over the 0 passed in as the default.
    EXPECT_EQ(settings.readWindowState(0), 1);
    settings.readAtActivate();
    EXPECT_EQ(state.ComPortNumber, 7);
    EXPECT_FALSE(state.LogDOTL);
    EXPECT_FALSE(state.LogEgress);
    EXPECT_TRUE(state.LogInvalidCode);
    const QStringList keys = keysInFile();
    // Old keys are removed from the file itself, while a current key that was missing is added to
    // it.
    EXPECT_FALSE(keys.contains(u"Events/ShowControllerName"_s));
    EXPECT_FALSE(keys.contains(u"Events/ShowEgressReleased"_s));
    EXPECT_TRUE(keys.contains(u"Events/LogInvalidCode"_s));
    // Filling in missing keys must not overwrite a stored one: the 0 is still there after
    // activation.
    EXPECT_EQ(IniFile(path()).readInteger(u"Events"_s, u"LogDOTL"_s, -1), 0);
}

// Ports 1 to 255 are accepted. 0 and 256 lie just outside that range, -3 is negative and COM4 is
// not a number.
TEST_F(AppSettingsTest, ComPortThatDoesNotFitAByteKeepsTheCurrentPort)
{
    for (const char *value : {"0", "256", "-3", "COM4"}) {
        put("[Main]\r\nComPort=" + QByteArray(value) + "\r\n");
        IniFile ini(path());
        AppState state;
        // 3 is not the default port, which is 1, so the check tells keeping the current port from
        // falling back to the default.
        state.ComPortNumber = 3;
        AppSettings(ini, state).readAtActivate();
        EXPECT_EQ(state.ComPortNumber, 3) << value;
    }
}

// This is the case in which readAtCreate does write: 7200 is cut to 3600 and the file is corrected
// during the read, without waiting for the close.
TEST_F(AppSettingsTest, AutoCheckTimeAbove3600IsWrittenBackAtOnce)
{
    put("[Main]\r\nAutoCheckTime=7200\r\n");
    IniFile ini(path());
    AppState state;
    MainWindowSettings window;
    AppSettings(ini, state).readAtCreate(window);
    EXPECT_EQ(state.AutoCheckTime, 3600);
    // Comparing all the bytes also shows that the correction adds no other key.
    EXPECT_EQ(bytes(), QByteArray("[Main]\r\nAutoCheckTime=3600\r\n"));
}

// Bit 1 of FontStyle is bold and bit 2 is italic; higher bits have no effect on the font.
TEST_F(AppSettingsTest, FontStyleBitsAndFont)
{
    struct Case {
        int style;
        bool bold;
        bool italic;
    };
    // 4 sets neither of the two known bits and gives a plain font; 7 contains both and gives the
    // same font as 3.
    for (const Case c : {Case{0, false, false}, Case{1, true, false}, Case{2, false, true},
                         Case{3, true, true}, Case{4, false, false}, Case{7, true, true}}) {
        put("[Main]\r\nFont=Arial\r\nFontSize=11\r\nFontStyle=" + QByteArray::number(c.style) + "\r\n");
        IniFile ini(path());
        AppState state;
        MainWindowSettings window;
        AppSettings settings(ini, state);
        settings.readAtCreate(window);
        EXPECT_EQ(state.DisplayFont.bold(), c.bold) << c.style;
        EXPECT_EQ(state.DisplayFont.italic(), c.italic) << c.style;
        EXPECT_EQ(state.DisplayFont.family(), u"Arial"_s);
        EXPECT_EQ(state.DisplayFont.pointSize(), 11);
        settings.writeDisplayFont();
        // The style is worked out again from the font when it is written, so unknown bits are
        // lost: 7 is stored as 3 and 4 as 0.
        EXPECT_EQ(IniFile(path()).readInteger(u"Main"_s, u"FontStyle"_s, -1), c.style & 3);
    }
}

// Pins the complete set of keys and their order in the file. A setting added to writeAtClose has
// to be added to this list at the same place.
TEST_F(AppSettingsTest, CloseWritesEveryKeyInOrder)
{
    // UseReg is an old key. It stands in the file beforehand to show that closing removes it.
    put("[Main]\r\nUseReg=1\r\n");
    IniFile ini(path());
    AppState state;
    MainWindowSettings window;
    AppSettings(ini, state).writeAtClose(window);

    QStringList expected = {u"Main/WindowState"_s,
                            u"Main/Top"_s,
                            u"Main/Left"_s,
                            u"Main/Width"_s,
                            u"Main/Height"_s,
                            u"Main/DateTimeCol"_s,
                            u"Main/EventCol"_s,
                            u"Main/ActionCol"_s,
                            u"Main/ControllerCol"_s,
                            u"Main/DoorCol"_s,
                            u"Main/ShowToolbar"_s,
                            u"Main/Font"_s,
                            u"Main/FontSize"_s,
                            u"Main/FontStyle"_s,
                            u"Main/AutoCheckTime"_s,
                            u"Main/AutoCheck"_s,
                            u"Main/SendDLSInfo"_s,
                            u"Main/ComPort"_s,
                            u"Colours/DateTimeInColour"_s,
                            u"Colours/Background"_s,
                            u"Colours/MainText"_s,
                            u"Colours/AlarmEvent"_s,
                            u"Colours/InvalidCodeEvent"_s,
                            u"Colours/NormalEvent"_s,
                            u"Colours/ProgrammingEvent"_s,
                            u"Colours/SystemEvent"_s,
                            u"Colours/UnknownCodeEvent"_s,
                            u"Print/Font"_s,
                            u"Print/FontSize"_s,
                            u"Print/FontStyle"_s,
                            u"Events/Width"_s,
                            u"Events/Height"_s,
                            u"Events/DateTimeCol"_s,
                            u"Events/EventCol"_s,
                            u"Events/ActionCol"_s,
                            u"Events/ControllerCol"_s,
                            u"Events/DoorCol"_s,
                            u"Events/SaveFilterIndex"_s,
                            u"Events/SavePath"_s,
                            u"Events/LogOneMinLockout"_s,
                            u"Events/LogDoorForcedOpen"_s,
                            u"Events/LogDOTL"_s,
                            u"Events/LogEgress"_s,
                            u"Events/LogInvalidCode"_s,
                            u"Users/Width"_s,
                            u"Users/Height"_s,
                            u"Users/NoCol"_s,
                            u"Users/NameCol"_s,
                            u"Users/CodeCol"_s};
    // The output columns are numbered from 1 in the file, OutputCol1 to OutputCol16, although the
    // array behind them starts at 0.
    for (int i = 1; i <= 16; ++i)
        expected.append(u"Users/OutputCol"_s + QString::number(i));
    expected += {u"Users/SaveFilterIndex"_s,
                 u"Users/SavePath"_s,
                 u"Operators/Width"_s,
                 u"Operators/Height"_s,
                 u"Operators/OperatorNoCol"_s,
                 u"Operators/NameCol"_s,
                 u"Operators/LevelCol"_s,
                 u"Controllers/Width"_s,
                 u"Controllers/Height"_s,
                 u"Controllers/ControllerNoCol"_s,
                 u"Controllers/ControllerTypeCol"_s,
                 u"Controllers/Output1NameCol"_s,
                 u"Controllers/Output2NameCol"_s};
    // The margins were never set, so none is written; UseReg is gone.
    EXPECT_THAT(keysInFile(), ElementsAreArray(expected));
}

// Two margins are set and two are left at -1. Only the set ones may reach the file, and a margin
// of 0 counts as set.
TEST_F(AppSettingsTest, MarginsAndWindowStateAtClose)
{
    IniFile ini(path());
    AppState state;
    state.PrintLeftMargin = 0;
    state.PrintBottomMargin = 15;
    MainWindowSettings window;
    window.WindowState = 1; // minimized is stored as normal
    AppSettings settings(ini, state);
    settings.writeAtClose(window);
    // keyExists is needed next to readInteger here: a read with the fallback -1 gives the same
    // answer for a missing key and for a stored -1.
    IniFile reread(path());
    EXPECT_EQ(reread.readInteger(u"Main"_s, u"WindowState"_s, -1), 0);
    EXPECT_TRUE(reread.keyExists(u"Print"_s, u"LeftMargin"_s));
    EXPECT_EQ(reread.readInteger(u"Print"_s, u"LeftMargin"_s, -1), 0);
    EXPECT_EQ(reread.readInteger(u"Print"_s, u"BottomMargin"_s, -1), 15);
    EXPECT_FALSE(reread.keyExists(u"Print"_s, u"TopMargin"_s));
    EXPECT_FALSE(reread.keyExists(u"Print"_s, u"RightMargin"_s));

    // 2 is stored as it is, and the second close replaces the 0 that the first one wrote.
    window.WindowState = 2;
    settings.writeAtClose(window);
    EXPECT_EQ(IniFile(path()).readInteger(u"Main"_s, u"WindowState"_s, -1), 2);
}

// Sends a full set of settings through the file and back. The values are mostly different from the
// defaults and from their neighbours, so a key that is skipped or mixed up with another one shows.
TEST_F(AppSettingsTest, WhatCloseWritesTheNextStartReadsBack)
{
    IniFile ini(path());
    AppState out;
    // The values are given by position: Top, Left, Width, Height, the five list columns,
    // ShowToolbar, AutoCheck and WindowState. Reordering the members would change what this line
    // means.
    MainWindowSettings window{10, 20, 800, 600, {1, 2, 3, 4, 5}, false, false, 2};
    out.DisplayFont = QFont(u"Arial"_s, 12);
    AppSettings::applyFontStyle(out.DisplayFont, 2);
    out.AutoCheckTime = 90;
    out.SendDLSInfo = false;
    out.ComPortNumber = 4;
    out.DateTimeInColour = true;
    // Each colour is a different multiple with three different bytes, 0x010203, 0x020406 and so
    // on, so swapped keys and swapped colour bytes both show.
    for (size_t i = 0; i < out.Colours.size(); ++i)
        out.Colours[i] = 0x010203 * uint32_t(i + 1);
    out.PrintFontName = u"Times"_s;
    out.PrintFontSize = 9;
    out.PrintFontStyle = 1;
    out.PrintTopMargin = 1;
    out.PrintBottomMargin = 2;
    out.PrintLeftMargin = 3;
    out.PrintRightMargin = 4;
    out.EventsWindow = {640, 480};
    out.EventsColumns = {6, 7, 8, 9, 10};
    out.EventsSaveFilter = 2;
    // The backslashes and the semicolon must come back unchanged; a reader that took ';' for the
    // start of a comment would cut the path after "Events".
    out.EventsSavePath = u"C:\\Events;x"_s;
    out.LogOneMinLockout = false;
    out.LogInvalidCode = false;
    out.UsersWindow = {700, 500};
    out.UsersColumns = {11, 12, 13};
    for (size_t i = 0; i < out.UsersOutputColumns.size(); ++i)
        out.UsersOutputColumns[i] = int(20 + i);
    out.UsersSaveFilter = 3;
    // The accented letters check that text beyond ASCII survives the file's encoding.
    out.UsersSavePath = u"/users/d\u00e9p\u00f4t"_s;
    out.OperatorsWindow = {300, 200};
    out.OperatorsColumns = {14, 15, 16};
    out.ControllersWindow = {400, 250};
    out.ControllersColumns = {17, 18, 19, 20};
    AppSettings(ini, out).writeAtClose(window);

    // Everything on the reading side is new, so the values below can only come from the file or
    // from the defaults.
    IniFile reread(path());
    AppState in;
    MainWindowSettings readWindow;
    AppSettings settings(reread, in);
    settings.readAtCreate(readWindow);
    // 0 is passed as the default, so the 2 must have been read from the file.
    EXPECT_EQ(settings.readWindowState(0), 2);
    settings.readAtActivate();

    EXPECT_EQ(readWindow.Top, 10);
    EXPECT_EQ(readWindow.Left, 20);
    EXPECT_EQ(readWindow.Width, 800);
    EXPECT_EQ(readWindow.Height, 600);
    EXPECT_EQ(readWindow.ListColumns, window.ListColumns);
    EXPECT_FALSE(readWindow.ShowToolbar);
    EXPECT_FALSE(readWindow.AutoCheck);
    EXPECT_EQ(in.DisplayFont.family(), u"Arial"_s);
    EXPECT_EQ(in.DisplayFont.pointSize(), 12);
    EXPECT_TRUE(in.DisplayFont.italic());
    EXPECT_FALSE(in.DisplayFont.bold());
    EXPECT_EQ(in.AutoCheckTime, 90);
    EXPECT_EQ(in.SendDLSInfo, out.SendDLSInfo);
    EXPECT_EQ(in.ComPortNumber, out.ComPortNumber);
    EXPECT_EQ(in.DateTimeInColour, out.DateTimeInColour);
    EXPECT_EQ(in.Colours, out.Colours);
    EXPECT_EQ(in.PrintFontName, out.PrintFontName);
    EXPECT_EQ(in.PrintFontSize, out.PrintFontSize);
    EXPECT_EQ(in.PrintFontStyle, out.PrintFontStyle);
    EXPECT_EQ(in.PrintTopMargin, 1);
    EXPECT_EQ(in.PrintBottomMargin, 2);
    EXPECT_EQ(in.PrintLeftMargin, 3);
    EXPECT_EQ(in.PrintRightMargin, 4);
    EXPECT_EQ(in.EventsWindow.Width, 640);
    EXPECT_EQ(in.EventsWindow.Height, 480);
    EXPECT_EQ(in.EventsColumns, out.EventsColumns);
    EXPECT_EQ(in.EventsSaveFilter, 2);
    EXPECT_EQ(in.EventsSavePath, out.EventsSavePath);
    EXPECT_FALSE(in.LogOneMinLockout);
    EXPECT_FALSE(in.LogInvalidCode);
    // LogDOTL was left on while two of its neighbours were turned off, so a mix-up among these
    // keys would show here.
    EXPECT_TRUE(in.LogDOTL);
    EXPECT_EQ(in.UsersWindow.Width, 700);
    EXPECT_EQ(in.UsersWindow.Height, 500);
    EXPECT_EQ(in.UsersColumns, out.UsersColumns);
    EXPECT_EQ(in.UsersOutputColumns, out.UsersOutputColumns);
    EXPECT_EQ(in.UsersSaveFilter, 3);
    EXPECT_EQ(in.UsersSavePath, out.UsersSavePath);
    EXPECT_EQ(in.OperatorsWindow.Width, 300);
    EXPECT_EQ(in.OperatorsWindow.Height, 200);
    EXPECT_EQ(in.OperatorsColumns, out.OperatorsColumns);
    EXPECT_EQ(in.ControllersWindow.Width, 400);
    EXPECT_EQ(in.ControllersWindow.Height, 250);
    EXPECT_EQ(in.ControllersColumns, out.ControllersColumns);
}

// Covers the keys that are read or written one at a time, apart from the reads at the start and
// the write at the close.
TEST_F(AppSettingsTest, DialogKeysAndExtras)
{
    // The port list is split at ';', blanks around an entry are dropped and so are empty entries:
    // three pieces here give two ports.
    put("[Ports]\r\nExtra= /dev/ttyUSB7 ;;/dev/pts/3\r\n[Maintenance]\r\nGetEventsWord=fetchall\r\n"
        "ClearBufferWord=C1EAR\r\n[Users]\r\nUpdateControllersChecked=0\r\n");
    IniFile ini(path());
    AppState state;
    AppSettings settings(ini, state);
    EXPECT_THAT(settings.extraPorts(), ElementsAre(u"/dev/ttyUSB7"_s, u"/dev/pts/3"_s));
    const MaintenanceWords words = settings.maintenanceWords();
    // The word is stored in small letters and comes back in capitals.
    EXPECT_EQ(words.GetEvents, u"FETCHALL"_s);
    EXPECT_EQ(words.ClearBuffer, u"CLEARBUFFER"_s); // not letters only: the default stays
    EXPECT_FALSE(settings.readUpdateControllersChecked());
    // SendSettingsChecked is not in the file, so this is its default, whereas the line before
    // reads a stored 0.
    EXPECT_TRUE(settings.readSendSettingsChecked());

    // writeAutoCheckTime and writeColours take their values from the AppState; the two switches
    // are passed as arguments. Each call must reach the file without a close.
    state.AutoCheckTime = 120;
    settings.writeAutoCheckTime();
    settings.writeShowToolbar(false);
    settings.writeAutoCheck(false);
    state.Colours[AlarmColour] = 0x123456;
    settings.writeColours();
    IniFile reread(path());
    EXPECT_EQ(reread.readInteger(u"Main"_s, u"AutoCheckTime"_s, 0), 120);
    EXPECT_FALSE(reread.readBool(u"Main"_s, u"ShowToolbar"_s, true));
    EXPECT_FALSE(reread.readBool(u"Main"_s, u"AutoCheck"_s, true));
    EXPECT_EQ(reread.readInteger(u"Colours"_s, u"AlarmEvent"_s, 0), 0x123456);
    // writeColours stores the DateTimeInColour switch along with the colours.
    EXPECT_TRUE(reread.keyExists(u"Colours"_s, u"DateTimeInColour"_s));
    EXPECT_FALSE(reread.keyExists(u"Ports"_s, u"Missing"_s));
}

} // namespace
} // namespace kvr
