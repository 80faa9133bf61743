/*
 * Lays out the doors of the controllers in use as consecutive columns and gives the text of a
 * user's cell. The constructor fills m_columns and m_index together, so that columnOf() can look a
 * door up directly.
 */
#include "site/DoorColumns.h"

using namespace Qt::StringLiterals;

namespace kvr {

DoorColumns::DoorColumns(const std::array<ControllerStruct, ControllerCount> &controllers)
{
    for (int c = 0; c < ControllerCount; ++c) {
        const ControllerStruct &ctrl = controllers[size_t(c)];
        m_index[size_t(c)] = {-1, -1};
        // With controller 0 having one door, 1 unused and 2 having two doors, the columns are 0, 1
        // and 2; columnOf(2, 1) is 2 and columnOf(1, 0) is -1.
        if (ctrl.Type == 0)
            continue;
        m_index[size_t(c)][0] = int(m_columns.size());
        m_columns.append({c, 0, ctrl.Door1Name});
        if (ctrl.isTwoDoor()) {
            m_index[size_t(c)][1] = int(m_columns.size());
            m_columns.append({c, 1, ctrl.Door2Name});
        }
    }
}

int DoorColumns::columnOf(int controller, int door) const
{
    if (controller < 0 || controller >= ControllerCount || door < 0 || door > 1 || m_columns.isEmpty())
        return -1;
    return m_index[size_t(controller)][size_t(door)];
}

QString DoorColumns::modeText(int mode)
{
    switch (mode) {
    case 1:
        return u"Momentary"_s;
    case 2:
        return u"Toggle"_s;
    // Other modes leave the cell empty.
    default:
        return {};
    }
}

QString DoorColumns::cellText(const UserStruct &user, const DoorColumn &column)
{
    return modeText(doorMode(user.OutputModes[size_t(column.controller)], column.door));
}

} // namespace kvr
