#pragma once
#include <QDateTime>
#include <QDialog>

#include <optional>

class QDateEdit;
class QPushButton;
class QTimeEdit;

namespace kvr {

// "Get Events From": the moment from which the logger is to deliver its
// events again (a hidden maintenance function of the main window).
class TGetEventsForm : public QDialog {
    Q_OBJECT
public:
    explicit TGetEventsForm(QWidget *parent = nullptr);

    QDateTime start() const; // the chosen date at the chosen hour and minute

    // Shows the dialog modally; the start on Ok, nothing on Cancel.
    static std::optional<QDateTime> ask(QWidget *parent);

    QDateEdit *StartDatePicker = nullptr;
    QTimeEdit *StartTime = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace kvr
