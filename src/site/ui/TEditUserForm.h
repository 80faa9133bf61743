#pragma once
#include "common/MessageService.h"
#include "site/SiteData.h"
#include "site/UserEditRules.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace kvr {

// The user editor for one slot: name, code, and a panel per configured
// controller with the door modes the slot may have there. OK closes only when
// the checks pass; the caller then takes edit() and stores it.
class TEditUserForm : public QDialog {
    Q_OBJECT
public:
    TEditUserForm(const SiteData &site, MessageService &messages, int slot, bool online, bool updateChecked,
                  QWidget *parent = nullptr);

    QLineEdit *UserName;
    QLineEdit *UserCode;
    std::array<QFrame *, ControllerCount> ControllerPanels{};
    std::array<QLabel *, ControllerCount> Door1Labels{};
    std::array<QLabel *, ControllerCount> Door2Labels{};
    std::array<QComboBox *, ControllerCount> Door1Lists{};
    std::array<QComboBox *, ControllerCount> Door2Lists{};
    QLabel *NoControllersPanel;
    QCheckBox *UpdateControllersCheckBox;
    QPushButton *OKButton;
    QPushButton *CancelButton;

    void OKButtonClick();

    // The values to store, valid after OK: the trimmed name, the code bytes
    // and one mode byte per controller (0 where it has no panel).
    UserEdit edit() const;
    // Command 17 rather than 18: ticked, and enabled because the logger is online.
    bool updateControllers() const;

    // A name must survive the 8-bit text of the data file and the logger.
    static bool storableName(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitToScreen();

    const SiteData &m_site;
    MessageService &m_messages;
    int m_slot;
    QWidget *m_content = nullptr;
    QScrollArea *m_scroll = nullptr;
};

} // namespace kvr
