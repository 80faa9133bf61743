#pragma once
#include "reports/DoorRoles.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QPushButton;

namespace kvr {

struct SiteData;

// "Door Roles": each door of each configured controller as entry, exit or
// neither, for the reports. Doors of empty slots keep their role unseen.
class TDoorRolesForm : public QDialog {
    Q_OBJECT
public:
    TDoorRolesForm(const SiteData &site, const DoorRoles &roles, QWidget *parent = nullptr);

    // The roles as chosen (unchanged for the doors not shown).
    DoorRoles roles() const;

    // controller * 2 + door; null for a door the site does not have.
    std::array<QComboBox *, DoorRoles::DoorCount> RoleBoxes{};
    QLabel *NoDoorsLabel = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    DoorRoles m_roles;
};

} // namespace kvr
