/*
 * Builds one box per door of the controllers that are set up and turns the choices back into
 * DoorRoles. The constructor keeps a copy of the roles it was given; roles() starts from that copy
 * and changes only the doors that have a box. Nothing is stored here: the caller reads roles()
 * after OK and writes the result.
 */
#include "reports/ui/TDoorRolesForm.h"

#include "site/SiteData.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {
// The order of the choices in every box.
constexpr std::array<DoorRole, 3> Choices{DoorRole::Neither, DoorRole::Entry, DoorRole::Exit};
} // namespace

TDoorRolesForm::TDoorRolesForm(const SiteData &site, const DoorRoles &roles, QWidget *parent)
    : QDialog(parent), m_roles(roles)
{
    setObjectName(u"TDoorRolesForm"_s);
    setWindowTitle(u"Door Roles"_s);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(u"Mark the doors people come in and go out by. On Site Now counts a person "
                             u"on site after an entry door until an exit door; doors marked Neither do "
                             u"not count."_s,
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *grid = new QGridLayout;
    int row = 0;
    for (int c = 0; c < ControllerCount; ++c) {
        const ControllerStruct &controller = site.Controllers[size_t(c)];
        // Type 0 is an empty slot. It gets no box, and the null pointer left in RoleBoxes is what
        // later keeps its role unchanged.
        if (controller.Type == 0)
            continue;
        for (int d = 0; d < (controller.isTwoDoor() ? 2 : 1); ++d) {
            const QString name = d == 0 ? controller.Door1Name : controller.Door2Name;
            auto *box = new QComboBox(this);
            box->setObjectName(u"RoleBox%1%2"_s.arg(c + 1).arg(d + 1));
            for (DoorRole choice : Choices)
                box->addItem(DoorRoles::text(choice));
            // The position in Choices is also the index in the box, so reading and setting a role
            // both depend on the boxes being filled from Choices in order.
            box->setCurrentIndex(
                int(std::find(Choices.begin(), Choices.end(), roles.role(uint8_t(c), uint8_t(d))) -
                    Choices.begin()));
            // The first nine doors get a digit to jump to them.
            const QString key = row < 9 ? u"&%1  "_s.arg(row + 1) : QString();
            auto *label =
                new QLabel(key + u"Controller %1, door %2: %3"_s.arg(c + 1).arg(d + 1).arg(name), this);
            // The buddy makes the digit in the label move the focus to the box.
            label->setBuddy(box);
            grid->addWidget(label, row, 0);
            grid->addWidget(box, row, 1);
            // Two places per controller, also for one with a single door: c = 3 and d = 1 give 7,
            // and roles() gets 3 and 1 back from 7 / 2 and 7 % 2.
            RoleBoxes[size_t(c) * 2 + size_t(d)] = box;
            ++row;
        }
    }
    if (row == 0) {
        NoDoorsLabel = new QLabel(u"No controller is set up yet (Settings > Controllers)."_s, this);
        grid->addWidget(NoDoorsLabel, 0, 0);
    }
    layout->addLayout(grid);
    layout->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKButton = new QPushButton(u"&OK"_s, this);
    OKButton->setObjectName(u"OKButton"_s);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(u"&Cancel"_s, this);
    CancelButton->setObjectName(u"CancelButton"_s);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    for (QComboBox *box : RoleBoxes) {
        if (box) {
            box->setFocus();
            break;
        }
    }
}

DoorRoles TDoorRolesForm::roles() const
{
    DoorRoles roles = m_roles;
    for (size_t i = 0; i < RoleBoxes.size(); ++i) {
        // currentIndex() is -1 when nothing is selected; max() turns that into the first choice,
        // Neither.
        if (RoleBoxes[i])
            roles.setRole(int(i / 2), int(i % 2), Choices[size_t(std::max(0, RoleBoxes[i]->currentIndex()))]);
    }
    return roles;
}

} // namespace kvr
