#pragma once
#include <QString>

namespace kvr {

struct AppState;

// The enabled states of the menu items that follow the automatic check.
struct AutoCheckMenuState {
    bool autoCheck = true;            // "&Automatically Check for New Events" checked
    bool setTimeEnabled = true;       // "&Set Auto Check Time"
    bool getNewEventsEnabled = false; // "&Get New Events" and its toolbar button
};

// The interval as the dialog shows it: below a minute in seconds, else in
// whole minutes.
struct AutoCheckInterval {
    int value = 5;
    bool minutes = false;
};

// The rules of the automatic event check's menu items and dialog; the main
// window and TSetAutoCheckTime apply them.
class AutoCheck {
public:
    static constexpr int MaxSeconds = 3600;
    static constexpr int MinValue = 1; // the dialog's range, in either unit
    static constexpr int MaxValue = 60;

    // Manual fetching is offered only while the timer does not fetch and a
    // logger answers.
    static AutoCheckMenuState menuState(bool autoCheck, bool online);

    // The menu item was clicked: flips the check. Switching on makes the next
    // tick check at once.
    static AutoCheckMenuState toggle(bool autoCheckWas, bool online, AppState &state);

    // "&Set Auto Check Time (5 secs)", "&Set Auto Check Time (1 mins)".
    static QString menuCaption(int seconds);

    static AutoCheckInterval intervalFromSeconds(int seconds);
    // The edit's text in the chosen unit; text that is not a number counts as 5.
    static int secondsFromEdit(const QString &text, bool minutes);
    // The dialog closes (other than by Cancel) only with 1..60 in the edit.
    static bool isAcceptableEditText(const QString &text);
};

} // namespace kvr
