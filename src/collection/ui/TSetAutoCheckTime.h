#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kvr {

// "Set Auto Check Time": the interval of the automatic event check, 1..60
// seconds or minutes. The caller stores seconds() on OK.
class TSetAutoCheckTime : public QDialog {
    Q_OBJECT
public:
    explicit TSetAutoCheckTime(QWidget *parent = nullptr);

    void setSeconds(int seconds); // below 60 as secs, else whole mins
    int seconds() const;          // the edit's value in seconds

    // Closing with OK is refused while the edit holds no value in 1..60.
    void done(int result) override;

    // The edit lost the focus to next: puts the focus back (and returns
    // true) when its value is out of range, unless the operator went for
    // Cancel.
    bool AutoCheckTimeEditExit(QWidget *next);
    void stepUpDown(int step); // the up-down's arrows: +1 / -1 within 1..60

    QLineEdit *AutoCheckTimeEdit = nullptr;
    QComboBox *AutoCheckUnits = nullptr;
    QToolButton *UpButton = nullptr;
    QToolButton *DownButton = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
};

} // namespace kvr
