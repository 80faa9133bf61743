#pragma once
#include <QString>

#include <array>
#include <cstdint>
#include <list>

namespace kvr {

inline constexpr int UserCount = 800;
inline constexpr int BackupUserCount = 800;
inline constexpr int ControllerCount = 8;
inline constexpr int SettingsSize = 43;
inline constexpr int NameSize = 32;
inline constexpr uint16_t FreeBackupUser = 0xFFFF;

// A keypad code of up to 9 characters in 4-bit nibbles, 0xF as filler.
using CodeBytes = std::array<uint8_t, 5>;
inline constexpr CodeBytes NoCode{0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

struct UserStruct {
    QString Name; // empty = free slot
    CodeBytes Code = NoCode;
    std::array<uint8_t, 8> OutputModes{}; // per controller: bits 0-1 door 1, 2-3 door 2
    uint32_t NameValidFrom = 0;           // logger time stamp

    friend bool operator==(const UserStruct &, const UserStruct &) = default;
};

struct BackupUserStruct {
    uint16_t UserNumber = FreeBackupUser; // 0xFFFF = free (the ring's end marker)
    QString Name;
    uint32_t ValidUntil = 0;
    uint32_t ValidFrom = 0;

    friend bool operator==(const BackupUserStruct &, const BackupUserStruct &) = default;
};

struct ControllerStruct {
    uint8_t Type = 0; // 0 none, 1..6; even types have two doors
    uint8_t AuxByte = 0;
    CodeBytes ManagementCode = NoCode;
    QString Door1Name;
    QString Door2Name;
    std::array<uint8_t, SettingsSize> Settings{};

    bool isTwoDoor() const { return Type != 0 && Type % 2 == 0; }

    friend bool operator==(const ControllerStruct &, const ControllerStruct &) = default;
};

struct Operator {
    QString Name;
    QString Password;
    uint8_t Level = 3; // 1 grants the most

    friend bool operator==(const Operator &, const Operator &) = default;
};

// The site: users, their name history, controllers and the software's
// operators. One instance lives from before the main window until after it;
// the arrays never move, and std::list keeps operator addresses stable for
// CurrentOperator and EditedOperator.
struct SiteData {
    std::array<UserStruct, UserCount> Users;
    std::array<BackupUserStruct, BackupUserCount> BackupUsers;
    std::array<ControllerStruct, ControllerCount> Controllers;
    std::list<Operator> Operators; // list order = creation order = file order
};

} // namespace kvr
