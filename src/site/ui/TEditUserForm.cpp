/*
 * Builds the dialog for one user slot, checks what was typed and hands the result back as a
 * UserEdit. The constructor fills the fields from the site data, applies to each controller's
 * lists the choices that UserEditRules gives for the slot, and fixes the dialog's size last. The
 * event filter steers Enter and the code keys while the user types. OK runs the entry checks and
 * accepts only when they pass; after that edit() and updateControllers() read the answers straight
 * from the widgets. The site data is only read here, so storing the edit is left to the caller.
 */
#include "site/ui/TEditUserForm.h"

#include "common/Cp1252.h"
#include "site/CodeText.h"
#include "site/EntryChecks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {
// Controller panels add 6 to this, making 56; the label shown when there are no controllers uses
// it as it is.
constexpr int DoorPanelHeight = 50;
// The position in this list is the mode number: applyChoice() sets it as the index and edit()
// reads the index back, so a new order would change the meaning of the modes.
const QStringList ModeItems{u"disabled"_s, u"Momentary"_s, u"Toggle"_s};

void applyChoice(QComboBox *list, const DoorChoice &choice)
{
    list->setCurrentIndex(choice.mode);
    list->setEnabled(choice.enabled);
}
} // namespace

// The slot indexes site.Users directly and must be in range. The form keeps references to site and
// messages, so both must outlive it.
TEditUserForm::TEditUserForm(const SiteData &site, MessageService &messages, int slot, bool online,
                             bool updateChecked, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_site(site), m_messages(messages), m_slot(slot)
{
    setObjectName(u"TEditUserForm"_s);
    setWindowTitle(u"Edit User "_s + QString::asprintf("%03d", slot));
    const UserStruct &user = site.Users[size_t(slot)];

    // Created without a parent; the scroll area takes ownership in setWidget() below.
    m_content = new QWidget;
    UserName = new QLineEdit(user.Name, m_content);
    UserName->setObjectName(u"UserName"_s);
    // QLineEdit cuts text that is already too long when the limit is set, so a longer stored name
    // would show shortened.
    UserName->setMaxLength(NameSize);
    UserName->setMinimumWidth(240);
    UserCode = new QLineEdit(CodeToText(user.Code), m_content);
    UserCode->setObjectName(u"UserCode"_s);
    UserCode->setMaxLength(MaxCodeLength);
    auto *nameLabel = new QLabel(u"User &Name"_s, m_content);
    nameLabel->setBuddy(UserName);
    auto *codeLabel = new QLabel(u"User &Code"_s, m_content);
    codeLabel->setBuddy(UserCode);
    auto *fields = new QGridLayout;
    fields->addWidget(nameLabel, 0, 0);
    fields->addWidget(UserName, 0, 1);
    fields->addWidget(codeLabel, 1, 0);
    fields->addWidget(UserCode, 1, 1);

    auto *panels = new QVBoxLayout;
    panels->setSpacing(4);
    bool anyController = false;
    // Widgets are made for every controller, even one that is not configured, so the arrays hold
    // no null pointers and the controller number can index them directly.
    for (int c = 0; c < ControllerCount; ++c) {
        const ControllerStruct &ctrl = site.Controllers[size_t(c)];
        auto *panel = new QFrame(m_content);
        panel->setObjectName(u"Controller%1Panel"_s.arg(c + 1));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFixedHeight(DoorPanelHeight + 6);
        auto *grid = new QGridLayout(panel);
        grid->setContentsMargins(6, 2, 6, 2);
        grid->setVerticalSpacing(1);
        Door1Labels[size_t(c)] = new QLabel(ctrl.Door1Name, panel);
        Door2Labels[size_t(c)] = new QLabel(ctrl.Door2Name, panel);
        Door1Lists[size_t(c)] = new QComboBox(panel);
        Door2Lists[size_t(c)] = new QComboBox(panel);
        for (int door = 0; door < 2; ++door) {
            QLabel *label = door == 0 ? Door1Labels[size_t(c)] : Door2Labels[size_t(c)];
            QComboBox *list = door == 0 ? Door1Lists[size_t(c)] : Door2Lists[size_t(c)];
            // Door names are free text. Without this QLabel would guess the format and could
            // render a name such as <b>Lab</b> as markup.
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignCenter);
            // Names count from 1: c = 2 with door = 1 gives Controller3Door2List.
            list->setObjectName(u"Controller%1Door%2List"_s.arg(c + 1).arg(door + 1));
            list->addItems(ModeItems);
            list->setMinimumWidth(130);
            list->installEventFilter(this);
            grid->addWidget(label, 0, door);
            grid->addWidget(list, 1, door);
        }
        ControllerPanels[size_t(c)] = panel;
        panels->addWidget(panel);

        const ControllerChoice choice = UserEditRules::choiceFor(ctrl, c, slot, user);
        // The lists of a hidden panel get no choice applied and stay on their first item.
        if (!choice.configured) {
            panel->hide();
            continue;
        }
        anyController = true;
        applyChoice(Door1Lists[size_t(c)], choice.door1);
        // A hidden second list still exists, and edit() still reads its index; isTwoDoor() tells
        // modeByte() which kind of controller it is.
        if (choice.door2.shown) {
            applyChoice(Door2Lists[size_t(c)], choice.door2);
        } else {
            Door2Labels[size_t(c)]->hide();
            Door2Lists[size_t(c)]->hide();
        }
        // Out of range for a door: its name is not shown either.
        if (!choice.door2.enabled)
            Door2Labels[size_t(c)]->setText(QString());
    }
    NoControllersPanel = new QLabel(u"There are no controllers setup"_s, m_content);
    NoControllersPanel->setObjectName(u"NoControllersPanel"_s);
    NoControllersPanel->setAlignment(Qt::AlignCenter);
    NoControllersPanel->setFrameShape(QFrame::StyledPanel);
    NoControllersPanel->setFixedHeight(DoorPanelHeight);
    // Has to follow the loop, which is what finds out whether any panel is shown.
    NoControllersPanel->setVisible(!anyController);
    panels->addWidget(NoControllersPanel);

    UpdateControllersCheckBox =
        new QCheckBox(u"&Update Controllers with User Information (KVR1 must be online)"_s, m_content);
    UpdateControllersCheckBox->setObjectName(u"UpdateControllersCheckBox"_s);
    UpdateControllersCheckBox->setChecked(updateChecked);
    UpdateControllersCheckBox->setEnabled(online);

    OKButton = new QPushButton(u"&OK"_s, m_content);
    OKButton->setObjectName(u"OKButton"_s);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(u"Cancel"_s, m_content);
    CancelButton->setObjectName(u"CancelButton"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch();

    auto *contentLayout = new QVBoxLayout(m_content);
    contentLayout->addLayout(fields);
    contentLayout->addLayout(panels);
    contentLayout->addWidget(UpdateControllersCheckBox);
    contentLayout->addLayout(buttons);

    // Eight two-door panels may not fit a small screen: then the dialog
    // scrolls.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // The content's layout must be in place before this call, or the scroll area would not show
    // the widgets properly.
    m_scroll->setWidget(m_content);
    // Not a stop of its own on the Tab walk: it would take the focus and show none.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    // The door lists got their filter in the loop above. The buttons get none, so Enter still
    // presses a button that has the focus.
    for (QWidget *field : {static_cast<QWidget *>(UserName), static_cast<QWidget *>(UserCode),
                           static_cast<QWidget *>(UpdateControllersCheckBox)})
        field->installEventFilter(this);
    connect(OKButton, &QPushButton::clicked, this, &TEditUserForm::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Runs after the panels are hidden or shown, because hidden widgets do not count towards the
    // size.
    fitToScreen();
    UserName->setFocus(Qt::OtherFocusReason);
}

// Takes the size the content asks for and cuts each side to the usable screen area: content 900
// high on a screen with 720 free gives a dialog 720 high that scrolls. The parent's screen is
// preferred, as the dialog itself has not been shown yet.
void TEditUserForm::fitToScreen()
{
    m_content->adjustSize();
    QSize size = m_content->sizeHint();
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        size.setWidth(std::min(size.width(), area.width()));
        size.setHeight(std::min(size.height(), area.height()));
    }
    setFixedSize(size);
}

// encodeChar() answers '?' for a character it cannot encode, and a real question mark gives the
// same answer, so that one is let through first. An empty name passes.
bool TEditUserForm::storableName(const QString &name)
{
    for (const QChar c : name) {
        if (c != u'?' && cp1252::encodeChar(c) == '?')
            return false;
    }
    return true;
}

bool TEditUserForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The Enter key of the number pad carries KeypadModifier, so that bit is masked out. Enter
        // with Shift, Ctrl or Alt is not caught here.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // Enter walks through the fields and lists; OK is a deliberate click.
            focusNextChild();
            return true;
        }
        // Only printable text is tested. Backspace and the arrow keys go on to the field, as do
        // Ctrl and Alt combinations, so shortcuts keep working.
        if (watched == UserCode && !key->text().isEmpty() && key->text().at(0).isPrint() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // One key event can carry several characters; a single unsuitable one drops the whole
            // event.
            for (const QChar c : key->text()) {
                if (!IsCodeKey(c))
                    return true; // only keypad characters get into a code
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TEditUserForm::OKButtonClick()
{
    const CheckResult result =
        EntryChecks::RunUserCheck(m_site, m_slot, UserName->text(), UserCode->text(), m_messages);
    // Written back even when the check fails, so the field shows the name that was actually
    // checked.
    UserName->setText(result.trimmedName);
    // Asked only once the entry checks have passed. A failure here leaves the dialog open with the
    // typed values kept.
    if (result.passed() && !storableName(result.trimmedName)) {
        m_messages.error(EntryChecks::ErrorTitle(),
                         u"The User Name contains characters that cannot be stored"_s);
        UserName->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (result.passed()) {
        accept();
        return;
    }
    // Any focus value other than Code leads to the name field.
    QLineEdit *field = result.focus == CheckField::Code ? UserCode : UserName;
    field->setFocus(Qt::OtherFocusReason);
    // On a small screen the field may be scrolled out of sight.
    m_scroll->ensureWidgetVisible(field);
}

// Reads the widgets afresh at each call. The result of TextToCode() is dropped, so the code bytes
// can be relied on only after OK has accepted the text.
UserEdit TEditUserForm::edit() const
{
    UserEdit e;
    e.name = TrimText(UserName->text());
    (void)TextToCode(UserCode->text(), e.code);
    // A controller of type 0 is skipped, and its mode byte keeps the value a new UserEdit starts
    // with.
    for (int c = 0; c < ControllerCount; ++c) {
        if (m_site.Controllers[size_t(c)].Type == 0)
            continue;
        e.modes[size_t(c)] = UserEditRules::modeByte(Door1Lists[size_t(c)]->currentIndex(),
                                                     Door2Lists[size_t(c)]->currentIndex(),
                                                     m_site.Controllers[size_t(c)].isTwoDoor());
    }
    return e;
}

// A disabled box keeps its tick, so the tick alone would ask for an update while the logger is
// offline.
bool TEditUserForm::updateControllers() const
{
    return UpdateControllersCheckBox->isChecked() && UpdateControllersCheckBox->isEnabled();
}

} // namespace kvr
