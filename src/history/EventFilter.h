#pragma once
#include <QString>

#include <array>
#include <cstdint>

namespace kvr {

struct SiteData;

// Which stored events a search shows: the door flags, the six categories and
// the name. "All Events" uses the door flags only; "Selected Events" all of it.
class EventFilter {
public:
    enum class Mode { All, Selected };
    // The order of AppState::EventFilterKinds.
    enum Category { Egress, InvalidCodes, Alarm, System, Software, Programming, CategoryCount };

    static constexpr int DoorCount = 16; // 8 controllers of 2 doors

    Mode mode = Mode::All;
    // Index controller * 2 + door (controller 0..7, door 0..1).
    std::array<bool, DoorCount> doors{};
    std::array<bool, CategoryCount> categories{true, true, true, true, true, true};

    // The name as typed; blanks around it do not count.
    void setName(const QString &name);
    const QString &name() const { return m_name; }
    bool hasName() const { return !m_upperName.isEmpty() || !m_nameUsable; }

    // The door boxes a site offers: both doors of a two-door controller, door 1
    // of a one-door controller, nothing of an empty slot.
    static std::array<bool, DoorCount> doorsOffered(const SiteData &site);

    // Software events come from the month files; they are read at all only
    // when this is true and then shown without further test.
    bool wantsSoftwareEvents() const { return mode == Mode::All || categories[Software]; }

    // The test for a record of a day file. `nameMatches` is asked only when
    // the kind is an access event and a name is set.
    template <typename NameTest>
    bool passes(uint8_t kind, uint8_t controller, uint8_t door, NameTest &&nameMatches) const
    {
        const bool selected = mode == Mode::Selected;
        switch (kind) {
        case 1:
        case 5:
            return doorFlag(controller, door) && (!selected || !hasName() || nameMatches());
        case 2:
        case 6:
            return (!selected || categories[System]) && anyDoorFlag(controller);
        case 3:
            return (!selected || categories[Programming]) && doorFlag(controller, door);
        case 4:
            return (!selected || categories[Programming]) && anyDoorFlag(controller);
        case 7:
        case 8:
        case 9:
            return (!selected || categories[Alarm]) && doorFlag(controller, door);
        case 10:
        case 11:
            return (!selected || categories[Egress]) && doorFlag(controller, door);
        case 12:
            return (!selected || categories[InvalidCodes]) && doorFlag(controller, door);
        case 200:
            return !selected || categories[System];
        default:
            return !selected && anyDoorFlag(controller);
        }
    }

    // True when the (decoded) event text holds the name, upper case against
    // upper case. A name that the log files' code page cannot carry matches
    // nothing.
    bool nameMatches(const QString &eventText) const;

    bool doorFlag(uint8_t controller, uint8_t door) const
    {
        // Records of a controller above 8 have no door flag; a door above 2
        // has none either.
        return controller < 8 && door < 2 && doors[size_t(controller) * 2 + door];
    }
    bool anyDoorFlag(uint8_t controller) const
    {
        return controller < 8 && (doors[size_t(controller) * 2] || doors[size_t(controller) * 2 + 1]);
    }

private:
    QString m_name;
    QString m_upperName;
    bool m_nameUsable = true;
};

} // namespace kvr
