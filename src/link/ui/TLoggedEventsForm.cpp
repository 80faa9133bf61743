/*
 * Lets the user choose which event kinds are logged, through five check boxes tied by position to
 * five flags. ask() copies the flags into the boxes, runs the dialog and copies the boxes back on
 * Ok. The order is fixed in boxes() alone, which the layout, setFlags() and flags() all share.
 */
#include "link/ui/TLoggedEventsForm.h"

#include "common/ui/DialogPlacement.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

QCheckBox *makeBox(const QString &name, const QString &caption, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(true);
    return box;
}

} // namespace

TLoggedEventsForm::TLoggedEventsForm(QWidget *parent)
    : QDialog(parent),
      N1MinuteLockoutCheckBox(makeBox(u"N1MinuteLockoutCheckBox"_s, u"&1 Minute Lockout"_s, this)),
      DoorForcedCheckBox(makeBox(u"DoorForcedCheckBox"_s, u"Door &Forced Open"_s, this)),
      DOTLCheckBox(makeBox(u"DOTLCheckBox"_s, u"&Door Open Too Long (DOTL)"_s, this)),
      EgressCheckBox(makeBox(u"EgressCheckBox"_s, u"&Egress"_s, this)),
      InvalidCodeCheckBox(makeBox(u"InvalidCodeCheckBox"_s, u"&Invalid Code"_s, this)),
      OkButton(new QPushButton(u"&Ok"_s, this)), CancelButton(new QPushButton(u"&Cancel"_s, this))
{
    setWindowTitle(u"Events to be Logged"_s);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    OkButton->setObjectName(u"OkButton"_s);
    CancelButton->setObjectName(u"CancelButton"_s);
    OkButton->setDefault(true);
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    for (QCheckBox *box : boxes())
        layout->addWidget(box);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Entry i belongs to flag i. Swapping two entries would still compile, but it would store one
// event kind under the other's flag, besides moving the boxes on screen.
std::array<QCheckBox *, 5> TLoggedEventsForm::boxes() const
{
    // In the order of the mask bits.
    return {N1MinuteLockoutCheckBox, DoorForcedCheckBox, DOTLCheckBox, EgressCheckBox, InvalidCodeCheckBox};
}

// Needs a flag for each of the five boxes; index 3, for example, sets the Egress box. It replaces
// the checked state that makeBox() gives every box at first.
void TLoggedEventsForm::setFlags(const LoggedEventMask::Flags &flags)
{
    const auto all = boxes();
    for (size_t i = 0; i < all.size(); ++i)
        all[i]->setChecked(flags[i]);
}

LoggedEventMask::Flags TLoggedEventsForm::flags() const
{
    LoggedEventMask::Flags flags{};
    const auto all = boxes();
    for (size_t i = 0; i < all.size(); ++i)
        flags[i] = all[i]->isChecked();
    return flags;
}

void TLoggedEventsForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    centreOverOwner(this, parentWidget());
}

// The caller's flags are written after Ok and at no other point, so on Cancel they keep their
// values and the caller needs no copy to go back to.
bool TLoggedEventsForm::ask(QWidget *parent, LoggedEventMask::Flags &flags)
{
    TLoggedEventsForm form(parent);
    form.setFlags(flags);
    if (form.exec() != QDialog::Accepted)
        return false;
    flags = form.flags();
    return true;
}

} // namespace kvr
