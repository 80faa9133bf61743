/*
 * Runs the dialog that edits one operator's name, password and access level. prepare() copies the
 * operator in AppState::EditedOperator into the fields and locks those the level rule denies.
 * OKButtonClick() has the texts checked and keeps the dialog open on an error. run() writes the
 * fields back only after the dialog was accepted; until then the operator is unchanged, so
 * cancelling needs no undo.
 */
#include "access/ui/TEditOperatorForm.h"

#include "access/LevelRule.h"
#include "access/OperatorValidator.h"
#include "common/ui/DialogPlacement.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kvr {

TEditOperatorForm::TEditOperatorForm(AppState &state, SiteData &site, MessageService &messages,
                                     QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_state(state), m_site(site), m_messages(messages)
{
    setObjectName(QStringLiteral("TEditOperatorForm"));

    OperatorName = new QLineEdit(this);
    OperatorName->setObjectName(QStringLiteral("OperatorName"));
    OperatorName->setMaxLength(OperatorValidator::MaxNameLength);
    OperatorCode = new QLineEdit(this);
    OperatorCode->setObjectName(QStringLiteral("OperatorCode"));
    OperatorCode->setMaxLength(OperatorValidator::MaxPasswordLength);
    OperatorCode->setEchoMode(QLineEdit::Password);
    OperatorAccessLevel = new QComboBox(this);
    OperatorAccessLevel->setObjectName(QStringLiteral("OperatorAccessLevel"));
    // The order matters: index 0 is level 1 and index 2 is level 3, which storeInto() relies on.
    OperatorAccessLevel->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});

    auto *nameLabel = new QLabel(QStringLiteral("&Name"), this);
    nameLabel->setBuddy(OperatorName);
    auto *codeLabel = new QLabel(QStringLiteral("&Password"), this);
    codeLabel->setBuddy(OperatorCode);
    auto *levelLabel = new QLabel(QStringLiteral("Access &Level"), this);
    levelLabel->setBuddy(OperatorAccessLevel);

    OKButton = new QPushButton(QStringLiteral("&OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("C&ancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto *form = new QFormLayout;
    form->addRow(nameLabel, OperatorName);
    form->addRow(codeLabel, OperatorCode);
    form->addRow(levelLabel, OperatorAccessLevel);
    OperatorName->setMinimumWidth(220);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The layout holds the dialog at its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(OKButton, &QPushButton::clicked, this, &TEditOperatorForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Enter is caught at the fields, before it can reach the dialog and press the default OK
    // button.
    for (QWidget *field : {static_cast<QWidget *>(OperatorName), static_cast<QWidget *>(OperatorCode),
                           static_cast<QWidget *>(OperatorAccessLevel)})
        field->installEventFilter(this);

    // Comes last because it fills, locks and focuses the widgets made above.
    prepare();
}

void TEditOperatorForm::prepare()
{
    // Without an edited operator the fields keep their initial values, and the level rule is
    // handed both pointers as they are, null or not.
    const Operator *edited = m_state.EditedOperator;
    const Operator *current = m_state.CurrentOperator;
    if (edited) {
        OperatorName->setText(edited->Name);
        OperatorCode->setText(edited->Password);
        OperatorAccessLevel->setCurrentIndex(LevelRule::levelIndex(edited->Level));
    }
    // An operator changes only his own password; only level 1 changes levels.
    OperatorName->setEnabled(LevelRule::nameBoxEnabled(current, edited));
    OperatorAccessLevel->setEnabled(LevelRule::levelBoxEnabled(current, edited));
    // Focus starts in the first field that can be changed, since a disabled one cannot take it.
    if (OperatorName->isEnabled())
        OperatorName->setFocus(Qt::OtherFocusReason);
    else
        OperatorCode->setFocus(Qt::OtherFocusReason);
}

bool TEditOperatorForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            // Enter walks through the fields; OK is a deliberate click.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TEditOperatorForm::OKButtonClick()
{
    // Checks what the fields hold now against the operator list. The result is the text to show,
    // and an empty one means that the entries passed.
    const QString message = OperatorValidator::check(OperatorName->text(), OperatorCode->text(),
                                                     m_site.Operators, m_state.EditedOperator);
    if (message.isEmpty()) {
        accept();
        return;
    }
    m_messages.error(QStringLiteral("Error"), message);
    // The name field is locked when an operator edits himself; then the
    // password is the field to correct.
    if (OperatorName->isEnabled())
        OperatorName->setFocus(Qt::OtherFocusReason);
    else
        OperatorCode->setFocus(Qt::OtherFocusReason);
}

// Locked fields are written too, but they still hold what prepare() put there. The level is the
// index plus one: index 0 gives 1, index 2 gives 3.
void TEditOperatorForm::storeInto(Operator &op) const
{
    op.Name = OperatorName->text();
    op.Level = uint8_t(OperatorAccessLevel->currentIndex() + 1);
    op.Password = OperatorCode->text();
}

bool TEditOperatorForm::run(const QString &caption, AppState &state, SiteData &site, MessageService &messages,
                            QWidget *owner)
{
    // Without a target there is nothing to edit; the caller gets the same answer as for a cancel
    // and so does not save.
    if (!state.EditedOperator)
        return false;
    TEditOperatorForm editor(state, site, messages, owner);
    editor.setWindowTitle(caption);
    editor.adjustSize();
    centreOverOwner(&editor, owner);
    if (editor.exec() != QDialog::Accepted)
        return false;
    // The dialog is closed but still exists here, so its fields can be read.
    editor.storeInto(*state.EditedOperator);
    return true;
}

} // namespace kvr
