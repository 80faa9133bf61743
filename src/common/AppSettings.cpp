/*
 * Carries settings between the ini file and the program's shared state, with the main window's own
 * values passed in a separate structure. Start-up reads leave a value alone when its key is
 * missing, activation also writes missing keys into the file, and the read for collecting changes
 * the state but not the file. Closing writes nearly everything back, while the small write methods
 * save one group as soon as it changes. Reading and writing share the key tables at the top, so a
 * key and its value must keep the same index.
 */
#include "common/AppSettings.h"

#include "common/AppState.h"
#include "common/IniFile.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

// Section names as they stand in the file; renaming one would leave values already saved under the
// old name unread.
const QString Main = u"Main"_s;
const QString Colours = u"Colours"_s;
const QString Print = u"Print"_s;
const QString Events = u"Events"_s;
const QString Users = u"Users"_s;
const QString Operators = u"Operators"_s;
const QString Controllers = u"Controllers"_s;
const QString DoorRoles = u"DoorRoles"_s;

// In the order of AppState::Colours.
const std::array<QString, 8> ColourKeys{u"Background"_s,       u"MainText"_s,        u"AlarmEvent"_s,
                                        u"InvalidCodeEvent"_s, u"NormalEvent"_s,     u"ProgrammingEvent"_s,
                                        u"SystemEvent"_s,      u"UnknownCodeEvent"_s};
// The live list's and the events window's columns.
const std::array<QString, 5> ListColumnKeys{u"DateTimeCol"_s, u"EventCol"_s, u"ActionCol"_s,
                                            u"ControllerCol"_s, u"DoorCol"_s};
// Each key goes with the column width at the same index, so reordering a table would swap saved
// widths.
const std::array<QString, 3> UsersColumnKeys{u"NoCol"_s, u"NameCol"_s, u"CodeCol"_s};
const std::array<QString, 3> OperatorsColumnKeys{u"OperatorNoCol"_s, u"NameCol"_s, u"LevelCol"_s};
const std::array<QString, 4> ControllersColumnKeys{u"ControllerNoCol"_s, u"ControllerTypeCol"_s,
                                                   u"Output1NameCol"_s, u"Output2NameCol"_s};

QString outputColumnKey(size_t i)
{
    // Keys count from 1: index 0 gives OutputCol1.
    return u"OutputCol"_s + QString::number(i + 1);
}

// Reads that leave the value alone when the key is missing; the value held
// is the default of the read.
void read(const IniFile &ini, const QString &section, const QString &key, int &value)
{
    if (ini.keyExists(section, key))
        value = ini.readInteger(section, key, value);
}

void read(const IniFile &ini, const QString &section, const QString &key, bool &value)
{
    if (ini.keyExists(section, key))
        value = ini.readBool(section, key, value);
}

void read(const IniFile &ini, const QString &section, const QString &key, QString &value)
{
    if (ini.keyExists(section, key))
        value = ini.readString(section, key, value);
}

// Colour references are 0x00BBGGRR and travel through the file as integers.
void read(const IniFile &ini, const QString &section, const QString &key, uint32_t &value)
{
    // Goes through the int overload and back without loss: 0x00FF0000 is held in the file as
    // 16711680. A missing key leaves asInt, and so the colour, unchanged.
    int asInt = int(value);
    read(ini, section, key, asInt);
    value = uint32_t(asInt);
}

void readWindow(const IniFile &ini, const QString &section, WindowGeometry &window)
{
    // Only the size is kept for these windows; the main window's position is read separately in
    // readAtCreate().
    read(ini, section, u"Width"_s, window.Width);
    read(ini, section, u"Height"_s, window.Height);
}

void writeWindow(IniFile &ini, const QString &section, const WindowGeometry &window)
{
    ini.writeInteger(section, u"Width"_s, window.Width);
    ini.writeInteger(section, u"Height"_s, window.Height);
}

// Both arrays share N, so a key table and a width array of different lengths do not compile.
template <size_t N>
void readColumns(const IniFile &ini, const QString &section, const std::array<QString, N> &keys,
                 std::array<int, N> &widths)
{
    for (size_t i = 0; i < N; ++i)
        read(ini, section, keys[i], widths[i]);
}

template <size_t N>
void writeColumns(IniFile &ini, const QString &section, const std::array<QString, N> &keys,
                  const std::array<int, N> &widths)
{
    for (size_t i = 0; i < N; ++i)
        ini.writeInteger(section, keys[i], widths[i]);
}

// Accepts only words that TriggerWordMatcher can complete from capital letter codes. An empty word
// would never complete, and GET EVENTS fails on its space.
bool isMaintenanceWord(const QString &word)
{
    if (word.isEmpty())
        return false;
    for (const QChar c : word) {
        if (c < u'A' || c > u'Z')
            return false;
    }
    return true;
}

// The five logged-event flags of section Events, in the file's order.
std::array<std::pair<QString, bool AppState::*>, 5> logKeys()
{
    // Pointers to members let the same loop read, fill in and save every flag. A further flag
    // needs an entry here and a larger array size.
    return {{{u"LogOneMinLockout"_s, &AppState::LogOneMinLockout},
             {u"LogDoorForcedOpen"_s, &AppState::LogDoorForcedOpen},
             {u"LogDOTL"_s, &AppState::LogDOTL},
             {u"LogEgress"_s, &AppState::LogEgress},
             {u"LogInvalidCode"_s, &AppState::LogInvalidCode}}};
}

// In seconds: 60 minutes of 60 seconds, the longest interval the dialog offers.
constexpr int MaxAutoCheckTime = 3600;

} // namespace

// Keeps references only, so the ini file and the state must both outlive this object.
AppSettings::AppSettings(IniFile &ini, AppState &state) : m_ini(ini), m_state(state)
{
}

int AppSettings::fontStyleNumber(const QFont &font)
{
    // Bold adds 1 and italic 2, so bold italic is 3; applyFontStyle() takes the number apart
    // again.
    return (font.bold() ? 1 : 0) + (font.italic() ? 2 : 0);
}

void AppSettings::applyFontStyle(QFont &font, int style)
{
    // Other bits are ignored: 5 sets bold and clears italic.
    font.setBold((style & 1) != 0);
    font.setItalic((style & 2) != 0);
}

void AppSettings::readAtCreate(MainWindowSettings &window)
{
    const IniFile &ini = m_ini;
    AppState &s = m_state;

    read(ini, Main, u"Top"_s, window.Top);
    read(ini, Main, u"Left"_s, window.Left);
    read(ini, Main, u"Width"_s, window.Width);
    read(ini, Main, u"Height"_s, window.Height);
    readColumns(ini, Main, ListColumnKeys, window.ListColumns);
    read(ini, Main, u"ShowToolbar"_s, window.ShowToolbar);

    // Unlike the other values, a missing font key falls back to these defaults and not to what the
    // state already holds.
    QString fontName = u"Courier New"_s;
    int fontSize = 8;
    int fontStyle = 0;
    read(ini, Main, u"Font"_s, fontName);
    read(ini, Main, u"FontSize"_s, fontSize);
    read(ini, Main, u"FontStyle"_s, fontStyle);
    s.DisplayFont.setFamily(fontName);
    if (fontSize > 0) // Qt refuses sizes below 1 anyway
        s.DisplayFont.setPointSize(fontSize);
    applyFontStyle(s.DisplayFont, fontStyle);

    read(ini, Main, u"AutoCheckTime"_s, s.AutoCheckTime);
    // The cut value is also written back, so a file holding 7200 holds 3600 from then on.
    if (s.AutoCheckTime > MaxAutoCheckTime) {
        s.AutoCheckTime = MaxAutoCheckTime;
        m_ini.writeInteger(Main, u"AutoCheckTime"_s, s.AutoCheckTime);
    }
    read(ini, Main, u"AutoCheck"_s, window.AutoCheck);
    read(ini, Main, u"SendDLSInfo"_s, s.SendDLSInfo);

    read(ini, Colours, u"DateTimeInColour"_s, s.DateTimeInColour);
    // Colours are matched by index alone, so the key table has to follow the state's order.
    for (size_t i = 0; i < ColourKeys.size(); ++i)
        read(ini, Colours, ColourKeys[i], s.Colours[i]);

    read(ini, Print, u"Font"_s, s.PrintFontName);
    read(ini, Print, u"FontSize"_s, s.PrintFontSize);
    read(ini, Print, u"FontStyle"_s, s.PrintFontStyle);
    read(ini, Print, u"TopMargin"_s, s.PrintTopMargin);
    read(ini, Print, u"BottomMargin"_s, s.PrintBottomMargin);
    read(ini, Print, u"LeftMargin"_s, s.PrintLeftMargin);
    read(ini, Print, u"RightMargin"_s, s.PrintRightMargin);

    readWindow(ini, Events, s.EventsWindow);
    readColumns(ini, Events, ListColumnKeys, s.EventsColumns);
    read(ini, Events, u"SaveFilterIndex"_s, s.EventsSaveFilter);
    read(ini, Events, u"SavePath"_s, s.EventsSavePath);

    readWindow(ini, Users, s.UsersWindow);
    readColumns(ini, Users, UsersColumnKeys, s.UsersColumns);
    // The number of output columns comes from the state's array, and their keys are made up as the
    // loop runs.
    for (size_t i = 0; i < s.UsersOutputColumns.size(); ++i)
        read(ini, Users, outputColumnKey(i), s.UsersOutputColumns[i]);
    read(ini, Users, u"SaveFilterIndex"_s, s.UsersSaveFilter);
    read(ini, Users, u"SavePath"_s, s.UsersSavePath);

    readWindow(ini, Operators, s.OperatorsWindow);
    readColumns(ini, Operators, OperatorsColumnKeys, s.OperatorsColumns);

    readWindow(ini, Controllers, s.ControllersWindow);
    readColumns(ini, Controllers, ControllersColumnKeys, s.ControllersColumns);
}

int AppSettings::readWindowState(int currentState)
{
    // The first run finds no key, stores the current state and returns it; later runs return what
    // the file holds.
    if (m_ini.keyExists(Main, u"WindowState"_s))
        return m_ini.readInteger(Main, u"WindowState"_s, currentState);
    m_ini.writeInteger(Main, u"WindowState"_s, currentState);
    return currentState;
}

void AppSettings::readAtActivate()
{
    // The batch must be a named object: it then lasts until the method returns and spans every
    // write below.
    const IniFile::Batch batch(m_ini);
    if (m_ini.keyExists(Main, u"ComPort"_s)) {
        // The port is held in a byte; a number that does not fit keeps the
        // current port rather than wrapping to some other one.
        const int port = m_ini.readInteger(Main, u"ComPort"_s, m_state.ComPortNumber);
        // A cast of 300 to a byte would give port 44. Zero and negative numbers are refused as
        // well, and the file keeps the number it had.
        if (port >= 1 && port <= 255)
            m_state.ComPortNumber = uint8_t(port);
    } else {
        writeComPort();
    }
    for (const auto &[key, flag] : logKeys()) {
        // A flag missing from the file is written with its current value, so afterwards all five
        // keys are there to edit.
        if (m_ini.keyExists(Events, key))
            m_state.*flag = m_ini.readBool(Events, key, m_state.*flag);
        else
            m_ini.writeBool(Events, key, m_state.*flag);
    }
    // No method of this class reads these two keys, so they are removed from files that still have
    // them.
    m_ini.deleteKey(Events, u"ShowEgressReleased"_s);
    m_ini.deleteKey(Events, u"ShowControllerName"_s);
}

void AppSettings::readForCollecting()
{
    // Held as const because this read must leave the file alone: unlike readAtActivate(), it adds
    // no missing keys and corrects no values on disk.
    const IniFile &ini = m_ini;
    AppState &s = m_state;
    read(ini, Main, u"AutoCheckTime"_s, s.AutoCheckTime);
    // Both ends are limited in memory only: 0 becomes 1 and 5000 becomes 3600.
    s.AutoCheckTime = std::clamp(s.AutoCheckTime, 1, MaxAutoCheckTime);
    read(ini, Main, u"SendDLSInfo"_s, s.SendDLSInfo);
    // The current port is the default, so a missing key passes the range test and changes nothing.
    const int port = ini.readInteger(Main, u"ComPort"_s, s.ComPortNumber);
    if (port >= 1 && port <= 255)
        s.ComPortNumber = uint8_t(port);
    for (const auto &[key, flag] : logKeys()) {
        if (ini.keyExists(Events, key))
            s.*flag = ini.readBool(Events, key, s.*flag);
    }
}

void AppSettings::writeAtClose(const MainWindowSettings &window)
{
    IniFile &ini = m_ini;
    const AppState &s = m_state;
    const IniFile::Batch batch(ini);

    // State 1 is stored as 0, so a window closed in that state does not come back in it through
    // readWindowState().
    ini.writeInteger(Main, u"WindowState"_s, window.WindowState == 1 ? 0 : window.WindowState);
    ini.writeInteger(Main, u"Top"_s, window.Top);
    ini.writeInteger(Main, u"Left"_s, window.Left);
    ini.writeInteger(Main, u"Width"_s, window.Width);
    ini.writeInteger(Main, u"Height"_s, window.Height);
    writeColumns(ini, Main, ListColumnKeys, window.ListColumns);
    ini.writeBool(Main, u"ShowToolbar"_s, window.ShowToolbar);
    // The same methods serve the immediate saves, which keeps the keys and formats identical in
    // both places.
    writeDisplayFont();
    writeAutoCheckTime();
    writeAutoCheck(window.AutoCheck);
    ini.writeBool(Main, u"SendDLSInfo"_s, s.SendDLSInfo);
    writeComPort();

    writeColours();

    ini.writeString(Print, u"Font"_s, s.PrintFontName);
    ini.writeInteger(Print, u"FontSize"_s, s.PrintFontSize);
    ini.writeInteger(Print, u"FontStyle"_s, s.PrintFontStyle);
    // A margin never set stays out of the file.
    const std::array<std::pair<QString, int>, 4> margins{{{u"TopMargin"_s, s.PrintTopMargin},
                                                          {u"BottomMargin"_s, s.PrintBottomMargin},
                                                          {u"LeftMargin"_s, s.PrintLeftMargin},
                                                          {u"RightMargin"_s, s.PrintRightMargin}}};
    for (const auto &[key, margin] : margins) {
        // Zero is a real margin and is written. A negative one is skipped, and a margin already in
        // the file then stays there.
        if (margin >= 0)
            ini.writeInteger(Print, key, margin);
    }

    writeWindow(ini, Events, s.EventsWindow);
    writeColumns(ini, Events, ListColumnKeys, s.EventsColumns);
    ini.writeInteger(Events, u"SaveFilterIndex"_s, s.EventsSaveFilter);
    writeEventsSavePath();
    writeLoggedEvents();

    writeWindow(ini, Users, s.UsersWindow);
    writeColumns(ini, Users, UsersColumnKeys, s.UsersColumns);
    for (size_t i = 0; i < s.UsersOutputColumns.size(); ++i)
        ini.writeInteger(Users, outputColumnKey(i), s.UsersOutputColumns[i]);
    ini.writeInteger(Users, u"SaveFilterIndex"_s, s.UsersSaveFilter);
    writeUsersSavePath();

    writeWindow(ini, Operators, s.OperatorsWindow);
    writeColumns(ini, Operators, OperatorsColumnKeys, s.OperatorsColumns);

    writeWindow(ini, Controllers, s.ControllersWindow);
    writeColumns(ini, Controllers, ControllersColumnKeys, s.ControllersColumns);

    // Nothing in this class reads this key; it is cleared out at each close.
    ini.deleteKey(Main, u"UseReg"_s);
}

void AppSettings::writeColours()
{
    m_ini.writeBool(Colours, u"DateTimeInColour"_s, m_state.DateTimeInColour);
    // The cast to int mirrors the colour overload of read(), which turns the number back into an
    // unsigned reference.
    for (size_t i = 0; i < ColourKeys.size(); ++i)
        m_ini.writeInteger(Colours, ColourKeys[i], int(m_state.Colours[i]));
}

void AppSettings::writeDisplayFont()
{
    m_ini.writeString(Main, u"Font"_s, m_state.DisplayFont.family());
    // Qt gives -1 for a font sized in pixels; readAtCreate() ignores sizes below 1 and keeps the
    // font's own size.
    m_ini.writeInteger(Main, u"FontSize"_s, m_state.DisplayFont.pointSize());
    m_ini.writeInteger(Main, u"FontStyle"_s, fontStyleNumber(m_state.DisplayFont));
}

void AppSettings::writePrintFont()
{
    // Writes the font keys alone; the margins in the same section are saved only at close.
    m_ini.writeString(Print, u"Font"_s, m_state.PrintFontName);
    m_ini.writeInteger(Print, u"FontSize"_s, m_state.PrintFontSize);
    m_ini.writeInteger(Print, u"FontStyle"_s, m_state.PrintFontStyle);
}

void AppSettings::writeAutoCheck(bool on)
{
    // The flag is an argument because this setting is read into the window's settings, not into
    // the shared state.
    m_ini.writeBool(Main, u"AutoCheck"_s, on);
}

void AppSettings::writeAutoCheckTime()
{
    m_ini.writeInteger(Main, u"AutoCheckTime"_s, m_state.AutoCheckTime);
}

void AppSettings::writeShowToolbar(bool shown)
{
    m_ini.writeBool(Main, u"ShowToolbar"_s, shown);
}

void AppSettings::writeLoggedEvents()
{
    for (const auto &[key, flag] : logKeys())
        m_ini.writeBool(Events, key, m_state.*flag);
}

void AppSettings::writeComPort()
{
    // Also called by readAtActivate() to create the key when the file has no port yet.
    m_ini.writeInteger(Main, u"ComPort"_s, m_state.ComPortNumber);
}

void AppSettings::writeEventsSavePath()
{
    m_ini.writeString(Events, u"SavePath"_s, m_state.EventsSavePath);
}

void AppSettings::writeUsersSavePath()
{
    m_ini.writeString(Users, u"SavePath"_s, m_state.UsersSavePath);
}

bool AppSettings::readUpdateControllersChecked()
{
    // Ticked unless the file says otherwise. The choice is not held in the state, so each call
    // reads the file again.
    bool checked = true;
    read(m_ini, Users, u"UpdateControllersChecked"_s, checked);
    return checked;
}

void AppSettings::writeUpdateControllersChecked(bool checked)
{
    m_ini.writeBool(Users, u"UpdateControllersChecked"_s, checked);
}

bool AppSettings::readSendSettingsChecked()
{
    // Works like the users' check box above, with its own key in the controllers' section.
    bool checked = true;
    read(m_ini, Controllers, u"SendSettingsChecked"_s, checked);
    return checked;
}

void AppSettings::writeSendSettingsChecked(bool checked)
{
    m_ini.writeBool(Controllers, u"SendSettingsChecked"_s, checked);
}

QStringList AppSettings::extraPorts() const
{
    QStringList ports;
    const QString extra = m_ini.readString(u"Ports"_s, u"Extra"_s, QString());
    for (const QString &part : extra.split(u';', Qt::SkipEmptyParts)) {
        // Skipping empty parts does not catch a part made of blanks, hence the second test after
        // trimming: "COM11; ; COM12" gives COM11 and COM12.
        const QString port = part.trimmed();
        if (!port.isEmpty())
            ports.append(port);
    }
    return ports;
}

MaintenanceWords AppSettings::maintenanceWords() const
{
    MaintenanceWords words;
    const QString section = u"Maintenance"_s;
    // Upper case is applied before the test, so a word typed in small letters in the file is
    // accepted.
    const QString getEvents = m_ini.readString(section, u"GetEventsWord"_s, words.GetEvents).toUpper();
    const QString clearBuffer = m_ini.readString(section, u"ClearBufferWord"_s, words.ClearBuffer).toUpper();
    // Each word is judged by itself: a bad one keeps its default and does not affect the other.
    if (isMaintenanceWord(getEvents))
        words.GetEvents = getEvents;
    if (isMaintenanceWord(clearBuffer))
        words.ClearBuffer = clearBuffer;
    return words;
}

namespace {
QString doorRoleKey(size_t index)
{
    // Two doors to a controller, both counted from 1: index 5 gives 5 / 2 + 1 = 3 and 5 % 2 + 1 =
    // 2, so Controller3Door2. The last index, 15, gives Controller8Door2.
    return u"Controller%1Door%2"_s.arg(index / 2 + 1).arg(index % 2 + 1);
}
} // namespace

std::array<QString, 16> AppSettings::doorRoles() const
{
    std::array<QString, 16> roles;
    // The 16 entries are 8 controllers with 2 doors each; a door without a key gets an empty role.
    for (size_t i = 0; i < roles.size(); ++i)
        roles[i] = m_ini.readString(DoorRoles, doorRoleKey(i), QString());
    return roles;
}

void AppSettings::writeDoorRoles(const std::array<QString, 16> &roles)
{
    IniFile::Batch batch(m_ini);
    // Empty roles are written too, so that a role the operator cleared replaces the old text in
    // the file.
    for (size_t i = 0; i < roles.size(); ++i)
        m_ini.writeString(DoorRoles, doorRoleKey(i), roles[i]);
}

} // namespace kvr
