#pragma once
#include "site/SiteData.h"

#include <QByteArray>

namespace kvr {

// What one controller's panel of the user editor offers for a slot.
struct DoorChoice {
    bool shown = false;   // door 2 of a one-door controller has no list
    bool enabled = false; // outside the controller's user range: "disabled", fixed
    int mode = 0;         // 0 disabled, 1 Momentary, 2 Toggle
};

struct ControllerChoice {
    bool configured = false;
    DoorChoice door1;
    DoorChoice door2;
};

// The new values the editor hands over on OK.
struct UserEdit {
    QString name; // trimmed
    CodeBytes code = NoCode;
    std::array<uint8_t, 8> modes{};
};

// The user editor's rules: which users a controller serves, the modes a panel
// starts with, the mode byte it gives back, the name history of a rename and
// the logger's user command.
class UserEditRules {
public:
    // Types 1-4 serve users 0..399, type 5 users 0..599, type 6 all 800.
    static int userLimit(int type);
    static bool serves(int type, int slot) { return type != 0 && slot < userLimit(type); }

    // The panel of controller index (0..7) for a slot: a slot without a code shows the
    // default modes (Momentary for series 1 and 2; settings byte 37 for series 3).
    static ControllerChoice choiceFor(const ControllerStruct &controller, int index, int slot,
                                      const UserStruct &user);
    // The mode byte of a panel: door 1 + 4 x door 2 (door 1 alone when door 2 has no list).
    static uint8_t modeByte(int door1, int door2, bool door2Shown);

    // The name change of an edit, applied to the slot's valid-from stamp and
    // the history: a real rename (case does not count) of a slot that was not
    // blank records the old name until now; naming a blank slot takes the
    // end of its last history record. Returns the new NameValidFrom.
    static uint32_t applyNameChange(SiteData &site, int slot, const UserStruct &old, const QString &newName,
                                    uint32_t now);

    // The cleared user of a delete.
    static UserStruct clearedUser() { return {}; }

    // UpdateLoggerUser: 52, code (17 logger and controllers, 18 logger
    // only), slot high, slot low, then the 49-byte user record.
    static constexpr uint8_t UpdateControllersCode = 17;
    static constexpr uint8_t UpdateLoggerCode = 18;
    static constexpr int CommandSize = 53;
    static constexpr int ControllersReplySize = 24;
    static constexpr int ControllersReplyTimeoutMs = 4000;
    static QByteArray command(uint8_t code, int slot, const UserStruct &user);
};

} // namespace kvr
