#pragma once
#include <QFont>
#include <QString>
#include <QStringList>

#include <array>

namespace kvr {

class IniFile;
struct AppState;

// The main window's own values that the settings file keeps: its
// normal-position rectangle, the live list's column widths, the toolbar and
// the automatic check. The font is AppState::DisplayFont.
struct MainWindowSettings {
    int Top = 0;
    int Left = 0;
    int Width = 0;  // right minus left
    int Height = 0; // bottom minus top
    // Date & Time, Event, Action, Controller, Door
    std::array<int, 5> ListColumns{150, 300, 200, 60, 300};
    bool ShowToolbar = true;
    bool AutoCheck = true;
    int WindowState = 0; // 0 normal, 1 minimized, 2 maximized; used at close
};

// The two hidden keyboard words of the main window.
struct MaintenanceWords {
    QString GetEvents = QStringLiteral("GETEVENTS");
    QString ClearBuffer = QStringLiteral("CLEARBUFFER");
};

// Every key of KVR.INI: which are read when the main window is built and at
// its first activation, which are written when it closes and which the
// dialogs write when they are confirmed. A key is read only when it exists;
// a missing key leaves the value the state already holds.
class AppSettings {
public:
    AppSettings(IniFile &ini, AppState &state);

    // Window construction: every key read at creation, section by section in
    // the file's order. `window` comes in with the designed values. Sets
    // AppState::DisplayFont (Courier New, 8 points, plain unless the file
    // says otherwise). An AutoCheckTime above 3600 becomes
    // 3600 and is written back at once.
    void readAtCreate(MainWindowSettings &window);

    // First activation, step one: the window state to apply. When the key is
    // missing, `currentState` is written and returned.
    int readWindowState(int currentState);
    // First activation, after the site data: ComPort and the five logged-event
    // flags are read, or written from the state when missing; keys of older
    // versions (Events/ShowEgressReleased, Events/ShowControllerName) go.
    void readAtActivate();

    // The unattended collector's reads, without a write: AutoCheckTime
    // (above 3600 taken as 3600), SendDLSInfo, ComPort and the five
    // logged-event flags. A missing key leaves the state's value.
    void readForCollecting();

    // Window close: WindowState (a minimized window stores 0), then every key
    // written at close in the file's order; a print margin only when it is 0
    // or more. Main/UseReg, left by older versions, is deleted. The file is
    // rewritten once, at the end.
    void writeAtClose(const MainWindowSettings &window);

    // The writes of the dialogs and menu items, when they are confirmed.
    void writeColours();     // DateTimeInColour and the eight colours
    void writeDisplayFont(); // Font, FontSize, FontStyle from DisplayFont
    void writePrintFont();   // [Print] Font, FontSize, FontStyle
    void writeAutoCheck(bool on);
    void writeAutoCheckTime();
    void writeShowToolbar(bool shown);
    void writeLoggedEvents(); // the five Log keys of section Events
    void writeComPort();
    void writeEventsSavePath();
    void writeUsersSavePath();
    bool readUpdateControllersChecked();
    void writeUpdateControllersChecked(bool checked);
    bool readSendSettingsChecked();
    void writeSendSettingsChecked(bool checked);

    // Device paths of serial ports to offer besides the detected ones:
    // [Ports] Extra=path;path. Never written by the program.
    QStringList extraPorts() const;
    // [Maintenance] GetEventsWord and ClearBufferWord. A word that is empty or
    // not made of the letters A to Z keeps its default, since the keyboard
    // matcher compares capital letters only.
    MaintenanceWords maintenanceWords() const;

    // [DoorRoles] Controller<c>Door<d>=Entry, Exit or Neither (c 1..8, d 1..2),
    // the doors the reports count as ways in and out. Returned in the order
    // controller * 2 + door (from 0), each text as written (empty when the
    // key is missing); the reports read the texts.
    std::array<QString, 16> doorRoles() const;
    // All sixteen keys, written in one rewrite of the file.
    void writeDoorRoles(const std::array<QString, 16> &roles);

    // FontStyle: bit 0 bold, bit 1 italic; other bits are ignored.
    static int fontStyleNumber(const QFont &font);
    static void applyFontStyle(QFont &font, int style);

private:
    IniFile &m_ini;
    AppState &m_state;
};

} // namespace kvr
