/*
 * Keeps one role per door in a flat array and carries it between memory and the settings. Reading
 * turns each stored text into a role, writing turns each role back into its text, and both walk
 * the array in index order, so a door keeps its place in the settings. Lookups and changes by
 * controller and door share the same index and bounds.
 */
#include "reports/DoorRoles.h"

#include "common/AppSettings.h"

using namespace Qt::StringLiterals;

namespace kvr {

DoorRole DoorRoles::role(uint8_t controller, uint8_t door) const
{
    if (controller >= 8 || door >= 2)
        return DoorRole::Neither;
    // Two slots per controller: controller 3, door 1 is index 7, and the last door, controller 7,
    // door 1, is index 15.
    return m_roles[size_t(controller) * 2 + door];
}

void DoorRoles::setRole(int controller, int door, DoorRole role)
{
    // The arguments are signed here, so negative values are checked too; a door out of range
    // leaves the roles unchanged.
    if (controller >= 0 && controller < 8 && door >= 0 && door < 2)
        m_roles[size_t(controller) * 2 + size_t(door)] = role;
}

bool DoorRoles::anyMarked() const
{
    for (DoorRole r : m_roles) {
        if (r != DoorRole::Neither)
            return true;
    }
    return false;
}

std::array<bool, DoorRoles::DoorCount> DoorRoles::markedDoors() const
{
    std::array<bool, DoorCount> doors{};
    for (size_t i = 0; i < doors.size(); ++i)
        doors[i] = m_roles[i] != DoorRole::Neither;
    return doors;
}

QString DoorRoles::text(DoorRole role)
{
    switch (role) {
    case DoorRole::Entry:
        return u"Entry"_s;
    case DoorRole::Exit:
        return u"Exit"_s;
    case DoorRole::Neither:
        break;
    }
    return u"Neither"_s;
}

DoorRole DoorRoles::fromText(const QString &text)
{
    if (text.compare(u"Entry"_s, Qt::CaseInsensitive) == 0)
        return DoorRole::Entry;
    if (text.compare(u"Exit"_s, Qt::CaseInsensitive) == 0)
        return DoorRole::Exit;
    // Unknown or empty text unmarks the door instead of failing the whole read.
    return DoorRole::Neither;
}

DoorRoles DoorRoles::read(const AppSettings &settings)
{
    DoorRoles roles;
    const std::array<QString, DoorCount> texts = settings.doorRoles();
    for (size_t i = 0; i < texts.size(); ++i)
        roles.m_roles[i] = fromText(texts[i]);
    return roles;
}

void DoorRoles::write(AppSettings &settings) const
{
    std::array<QString, DoorCount> texts;
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = text(m_roles[i]);
    settings.writeDoorRoles(texts);
}

} // namespace kvr
