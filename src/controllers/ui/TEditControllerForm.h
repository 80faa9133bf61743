#pragma once
#include "controllers/ControllerEditorValues.h"
#include "site/SiteData.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kvr {

class MessageService;

// The controller editor for one slot: type, management code, the two doors'
// names and options and the series-3 options. The type decides which
// controls are enabled and what the egress and default code mode lists
// offer. OK closes only when the checks pass; the caller then stores the
// controls with storeInto() and transfers and saves the slot.
class TEditControllerForm : public QDialog {
    Q_OBJECT
public:
    TEditControllerForm(const SiteData &site, MessageService &messages, int slot, QWidget *parent = nullptr);

    // One door's controls; Out1... and Out2... name the same members below.
    struct DoorControls {
        QLineEdit *Name = nullptr;
        QComboBox *AutoRelock = nullptr;
        QComboBox *Egress = nullptr;
        QComboBox *ELCType = nullptr;
        QSpinBox *ELCTime = nullptr; // the edit and its up-down in one
        QComboBox *DoorInput = nullptr;
        QSpinBox *DOTLTime = nullptr;
        QComboBox *DoorForced = nullptr;
        QComboBox *MinLockout = nullptr;
        QComboBox *TwoCodesMode = nullptr;
        QSpinBox *TwoCodesTime = nullptr;
    };

    QComboBox *ControllerType;
    QLineEdit *ManagementCode;
    std::array<DoorControls, 2> Out;
    QComboBox *DefaultCodeMode;
    QComboBox *MomentaryCodesCancelToggle;
    QComboBox *DTAInputtoDoorControl;
    QCheckBox *SendSettingsCheckBox;
    QPushButton *OKButton;
    QPushButton *CancelButton;

    int slot() const { return m_slot; }

    // The type rules: remember the egress and default code mode selections,
    // give the lists the type's items, select the remembered indices modulo
    // the new counts, enable what the type has.
    void ControllerTypeChange();
    // Validation; accepts the dialog when every check passes.
    void OKButtonClick();

    // The controls as they stand, and as they were filled from the slot.
    ControllerEditorValues values() const;
    const ControllerEditorValues &filledValues() const { return m_filled; }
    void setValues(const ControllerEditorValues &values);
    // Writes the controls into the slot (after OK).
    void storeInto(ControllerStruct &controller) const;

    // A label's control, for tests of the enabling rules.
    QLabel *labelFor(const QWidget *control) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QSpinBox *makeSpin(int low, int high, const QString &hint);
    QComboBox *makeList(const QStringList &items);
    bool timeFieldValid(const QSpinBox *spin) const;
    void setEnabledWithLabel(QWidget *control, bool enabled);
    void fitToScreen();

    const SiteData &m_site;
    MessageService &m_messages;
    int m_slot;
    ControllerEditorValues m_filled;
    QWidget *m_content = nullptr;
    std::vector<QSpinBox *> m_timeFields;
    std::vector<std::pair<const QWidget *, QLabel *>> m_labels;
};

} // namespace kvr
