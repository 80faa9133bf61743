#pragma once
#include "link/LoggedEventMask.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QPushButton;

namespace kvr {

// "Events to be Logged": one box per door-event kind the logger may leave out.
class TLoggedEventsForm : public QDialog {
    Q_OBJECT
public:
    explicit TLoggedEventsForm(QWidget *parent = nullptr);

    // Modal; on OK flags take the boxes and the result is true.
    static bool ask(QWidget *parent, LoggedEventMask::Flags &flags);

    void setFlags(const LoggedEventMask::Flags &flags);
    LoggedEventMask::Flags flags() const;

    QCheckBox *N1MinuteLockoutCheckBox;
    QCheckBox *DoorForcedCheckBox;
    QCheckBox *DOTLCheckBox;
    QCheckBox *EgressCheckBox;
    QCheckBox *InvalidCodeCheckBox;
    QPushButton *OkButton;
    QPushButton *CancelButton;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::array<QCheckBox *, 5> boxes() const;
};

} // namespace kvr
