#pragma once
#include <QDateTime>
#include <QFont>
#include <QString>

#include <array>
#include <cstdint>

namespace kvr {

class IniFile;
struct Operator;

// Colour table indexes: 0 and 1 are for the list itself, 2..7 the colour
// classes of the events.
enum ColourIndex : int {
    BackgroundColour = 0,
    MainTextColour = 1,
    AlarmColour = 2,
    InvalidCodeColour = 3,
    NormalColour = 4,
    ProgrammingColour = 5,
    SystemColour = 6,
    UnknownCodeColour = 7,
};

// Windows colour references 0x00BBGGRR.
inline constexpr std::array<uint32_t, 8> DefaultColours{0xFFFFFF, 0x000000, 0x0000FF, 0x0080FF,
                                                        0x000000, 0xFF0000, 0x008000, 0x800080};

struct WindowGeometry {
    int Width = 0; // 0 = keep the designed value
    int Height = 0;
};

// The program's state and preferences. One instance lives from before the
// main window until after it; the user-interface thread is its only user.
struct AppState {
    // Operators live in SiteData::Operators (the operator list, in order).
    Operator *CurrentOperator = nullptr;
    Operator *EditedOperator = nullptr;

    bool LogOneMinLockout = true;
    bool LogDoorForcedOpen = true;
    bool LogDOTL = true;
    bool LogEgress = true;
    bool LogInvalidCode = true;

    std::array<bool, 6> EventFilterKinds{true, true, true, true, true, true};
    QString EventFilterName;
    QDateTime SearchFrom;
    QDateTime SearchTo;

    bool DateTimeInColour = false;
    std::array<uint32_t, 8> Colours = DefaultColours;

    bool Online = false;
    bool SendDLSInfo = true;
    bool CameOnline = true;
    bool Busy = false;
    uint8_t ComPortNumber = 1;
    uint8_t LoggerDstOffset = 60;

    // events window: Width, Height, then the five column widths
    WindowGeometry EventsWindow;
    std::array<int, 5> EventsColumns{};
    int EventsSaveFilter = 0;
    // users window: Width, Height, No, Name, Code, then 16 output columns
    WindowGeometry UsersWindow;
    std::array<int, 3> UsersColumns{};
    std::array<int, 16> UsersOutputColumns{};
    int UsersSaveFilter = 0;
    WindowGeometry ControllersWindow;
    std::array<int, 4> ControllersColumns{};
    WindowGeometry OperatorsWindow;
    std::array<int, 3> OperatorsColumns{};

    int PrintRightMargin = -1; // millimetres; -1 = not set
    int PrintLeftMargin = -1;
    int PrintTopMargin = -1;
    int PrintBottomMargin = -1;
    QString PrintFontName = QStringLiteral("Courier New");
    QString EventsSavePath;
    QString UsersSavePath;
    QString AppDir; // the program's folder, with a trailing separator
    int PrintFontSize = 10;
    int PrintFontStyle = 0; // 1 bold, 2 italic

    QFont DisplayFont;
    IniFile *SettingsFile = nullptr;
    QString BaseName = QStringLiteral("KVR");
    int AutoCheckTime = 5;
    int AutoCheckCount = 0;

    // Hidden maintenance words (settings): see the events subsystem.
};

} // namespace kvr
