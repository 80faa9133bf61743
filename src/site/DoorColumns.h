#pragma once
#include "site/SiteData.h"

#include <QList>
#include <QString>

#include <array>

namespace kvr {

// One door column of the user list: the door of a configured controller.
struct DoorColumn {
    int controller = 0; // 0..7
    int door = 0;       // 0 = door 1, 1 = door 2
    QString caption;    // the door's name

    // Index of its width in the settings ("OutputCol1".."OutputCol16" - 1).
    int settingsIndex() const { return controller * 2 + door; }
};

// The door columns of the user list, built from the controllers: for each
// configured controller in order one column for door 1, and a second for
// door 2 when the controller has two doors.
class DoorColumns {
public:
    static constexpr int FixedColumns = 3; // No, Name, Code
    static constexpr int DefaultWidth = 80;

    DoorColumns() = default;
    explicit DoorColumns(const std::array<ControllerStruct, ControllerCount> &controllers);

    const QList<DoorColumn> &columns() const { return m_columns; }
    int count() const { return int(m_columns.size()); }
    // The door column (0-based among the door columns) of a controller's
    // door, or -1 when that door has none.
    int columnOf(int controller, int door) const;

    // The text of a door cell: mode 1 "Momentary", mode 2 "Toggle", anything
    // else (disabled) empty.
    static QString modeText(int mode);
    // The mode of one door from a user's mode byte of a controller.
    static int doorMode(uint8_t modes, int door) { return (modes >> (door * 2)) & 0x03; }
    static QString cellText(const UserStruct &user, const DoorColumn &column);

private:
    QList<DoorColumn> m_columns;
    std::array<std::array<int, 2>, ControllerCount> m_index{};
};

} // namespace kvr
