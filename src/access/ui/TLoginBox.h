#pragma once
#include "common/AppState.h"
#include "common/MessageService.h"
#include "site/SiteData.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kvr {

// The login dialog. On OK the matching operator is AppState::CurrentOperator.
class TLoginBox : public QDialog {
    Q_OBJECT
public:
    using CapsLockProbe = std::function<std::optional<bool>()>;
    // openHelp: shows the help topic of the Help button; empty = the program's
    // help window. capsLock: empty = the platform's state.
    TLoginBox(AppState &state, SiteData &site, MessageService &messages, QWidget *parent = nullptr,
              std::function<void(const QString &topic)> openHelp = {}, CapsLockProbe capsLock = {});

    static constexpr int MaxNameLength = 32;
    static constexpr int MaxPasswordLength = 32;

    QLineEdit *LoginName;
    QLineEdit *LoginPassword;
    QPushButton *LoginButton;
    QPushButton *CancelButton;
    QPushButton *HelpButton;
    QLabel *CapsLockPanel;

    void LoginButtonClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateLoginButton();
    void updateCapsLockPanel();

    AppState &m_state;
    SiteData &m_site;
    MessageService &m_messages;
    std::function<void(const QString &)> m_openHelp;
    CapsLockProbe m_capsLock;
};

} // namespace kvr
