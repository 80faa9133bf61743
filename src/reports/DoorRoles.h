#pragma once
#include <QString>

#include <array>
#include <cstdint>

namespace kvr {

class AppSettings;

enum class DoorRole : uint8_t { Neither, Entry, Exit };

// Which doors the reports count as ways onto the site and off it. A door
// not marked counts as neither, so a site that marked nothing has no door
// for the roll-call. Kept in KVR.INI ([DoorRoles]).
class DoorRoles {
public:
    static constexpr int DoorCount = 16; // 8 controllers of 2 doors

    // controller 0..7, door 0..1; anything else is neither.
    DoorRole role(uint8_t controller, uint8_t door) const;
    void setRole(int controller, int door, DoorRole role);

    bool anyMarked() const;
    // Door flags (controller * 2 + door) of the doors marked entry or exit.
    std::array<bool, DoorCount> markedDoors() const;

    // The texts of the settings file: "Entry", "Exit", "Neither".
    static QString text(DoorRole role);
    // Any letter case; anything else is neither.
    static DoorRole fromText(const QString &text);

    static DoorRoles read(const AppSettings &settings);
    void write(AppSettings &settings) const;

    friend bool operator==(const DoorRoles &, const DoorRoles &) = default;

private:
    std::array<DoorRole, DoorCount> m_roles{};
};

} // namespace kvr
