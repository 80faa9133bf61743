/*
 * Asks for an operator's name and password and closes with success when they match an entry of the
 * site's operator list. Edits of either field run updateLoginButton, and the enabled state it sets
 * is also what eventFilter reads to decide whether Enter logs in or changes fields. The same
 * filter watches focus and keys in the password field to show or hide the Caps Lock notice. A
 * failed match reports an error and leaves the dialog open with both texts as typed.
 */
#include "access/ui/TLoginBox.h"

#include "access/CapsLock.h"
#include "access/OperatorList.h"
#include "help/HelpPages.h"
#include "help/ui/THelpForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace kvr {

TLoginBox::TLoginBox(AppState &state, SiteData &site, MessageService &messages, QWidget *parent,
                     std::function<void(const QString &)> openHelp, CapsLockProbe capsLock)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_state(state), m_site(site),
      m_messages(messages), m_openHelp(std::move(openHelp)), m_capsLock(std::move(capsLock))
{
    setObjectName(QStringLiteral("TLoginBox"));
    setWindowTitle(QStringLiteral("Login"));
    // Calling an empty std::function throws, and updateCapsLockPanel calls the probe without a
    // check, so the platform probe fills the gap here.
    if (!m_capsLock)
        m_capsLock = capsLockOn;

    LoginName = new QLineEdit(this);
    LoginName->setObjectName(QStringLiteral("LoginName"));
    // As long as the editor allows, or a long-named operator could never log in.
    LoginName->setMaxLength(MaxNameLength);
    LoginPassword = new QLineEdit(this);
    LoginPassword->setObjectName(QStringLiteral("LoginPassword"));
    LoginPassword->setMaxLength(MaxPasswordLength);
    LoginPassword->setEchoMode(QLineEdit::Password);

    auto *nameLabel = new QLabel(QStringLiteral("&Name"), this);
    nameLabel->setBuddy(LoginName);
    auto *passwordLabel = new QLabel(QStringLiteral("&Password"), this);
    passwordLabel->setBuddy(LoginPassword);

    CapsLockPanel = new QLabel(QStringLiteral("Caps Lock is on"), this);
    CapsLockPanel->setObjectName(QStringLiteral("CapsLockPanel"));
    CapsLockPanel->setFrameShape(QFrame::Panel);
    CapsLockPanel->setFrameShadow(QFrame::Sunken);
    CapsLockPanel->setAlignment(Qt::AlignCenter);
    // Hidden until the password field gets focus or a key; while the name field has the focus
    // there is no notice.
    CapsLockPanel->hide();

    LoginButton = new QPushButton(QStringLiteral("&Login"), this);
    LoginButton->setObjectName(QStringLiteral("LoginButton"));
    CancelButton = new QPushButton(QStringLiteral("C&ancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    HelpButton = new QPushButton(QStringLiteral("Help"), this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    HelpButton->setToolTip(QStringLiteral("Help"));

    auto *grid = new QGridLayout;
    grid->addWidget(nameLabel, 0, 0);
    grid->addWidget(LoginName, 0, 1);
    grid->addWidget(passwordLabel, 1, 0);
    grid->addWidget(LoginPassword, 1, 1);
    grid->addWidget(CapsLockPanel, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(LoginButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The dialog takes the layout's size hint and can't be resized by hand. A hidden label takes
    // no room in the grid, so the box grows and shrinks with the Caps Lock notice.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(LoginButton, &QPushButton::clicked, this, &TLoginBox::LoginButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, [this] {
        if (m_openHelp)
            m_openHelp(HelpPages::GettingStarted);
        else
            THelpForm::showTopic(HelpPages::GettingStarted, this);
    });
    // textChanged fires for setText() as well as for typing, so a field filled by code updates the
    // button too.
    connect(LoginName, &QLineEdit::textChanged, this, &TLoginBox::updateLoginButton);
    connect(LoginPassword, &QLineEdit::textChanged, this, &TLoginBox::updateLoginButton);
    // Alt+N comes with the "&Name" label; Alt+C is the dialog's own.
    auto *toPassword = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_C), this);
    connect(toPassword, &QShortcut::activated, this,
            [this] { LoginPassword->setFocus(Qt::ShortcutFocusReason); });

    // Installed after the widgets exist, because eventFilter uses LoginButton, CapsLockPanel and
    // both fields without null checks.
    LoginName->installEventFilter(this);
    LoginPassword->installEventFilter(this);
    // No textChanged has come yet, so this call sets the starting state: both fields are empty and
    // the button is disabled.
    updateLoginButton();
    LoginName->setFocus(Qt::OtherFocusReason);
}

void TLoginBox::updateLoginButton()
{
    // Nothing is trimmed: a single space counts as filled.
    const bool filled = !LoginName->text().isEmpty() && !LoginPassword->text().isEmpty();
    LoginButton->setEnabled(filled);
    LoginButton->setDefault(filled);
}

void TLoginBox::updateCapsLockPanel()
{
    // Unknown state: no warning rather than a wrong one.
    CapsLockPanel->setVisible(m_capsLock().value_or(false));
}

// Runs before the fields see their events. It consumes the plain Enter press handled below and
// passes the rest to QDialog, so typing reaches the fields as usual.
bool TLoginBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LoginPassword) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::KeyPress:
        // Pressing Caps Lock sends a press and a release; asking the probe at both picks up the
        // change whichever of them it shows at.
        case QEvent::KeyRelease:
            updateCapsLockPanel();
            break;
        case QEvent::FocusOut:
            CapsLockPanel->hide();
            break;
        default:
            break;
        }
    }
    if ((watched == LoginName || watched == LoginPassword) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            // With both fields filled Enter logs in; until then it moves
            // between the two fields.
            if (LoginButton->isEnabled()) {
                // click() emits clicked, so this takes the same path to LoginButtonClick as the
                // mouse does.
                LoginButton->click();
            } else {
                QLineEdit *target = watched == LoginName ? LoginPassword : LoginName;
                if (target->isEnabled() && target->isVisible())
                    target->setFocus(Qt::TabFocusReason);
            }
            // Consumed even when the focus could not move. Passed on, the same key could also
            // reach the dialog's default button and start a second login.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The operator is stored before accept(), so code that reacts to the accepted dialog already finds
// CurrentOperator set. After a failed match or a cancel, CurrentOperator keeps its earlier value.
void TLoginBox::LoginButtonClick()
{
    if (Operator *op = OperatorList::matchLogin(m_site.Operators, LoginName->text(), LoginPassword->text())) {
        m_state.CurrentOperator = op;
        accept();
        return;
    }
    m_messages.error(QStringLiteral("Login Error"), QStringLiteral("Incorrect name or code"));
    LoginName->setFocus(Qt::OtherFocusReason);
}

} // namespace kvr
