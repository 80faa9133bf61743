#pragma once
#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

namespace kvr {

class Clock;

// "Set Time & Date": shows the computer's clock running and asks whether to
// send it to the logger, with or without the daylight-saving rules.
class TConfirmTimeDateForm : public QDialog {
    Q_OBJECT
public:
    explicit TConfirmTimeDateForm(const Clock &clock, QWidget *parent = nullptr);

    // Modal; the box's state on Yes, nothing on No.
    static std::optional<bool> ask(QWidget *parent, const Clock &clock, bool sendDaylightInfo);

    // The computer's date and time in the system's short date and long time
    // format (without a zone name).
    static QString clockText(const QDateTime &local, const QLocale &locale);

    QLabel *Label1;
    QLabel *Label2;
    QCheckBox *SendDLSCheckBox;
    QPushButton *YesButton;
    QPushButton *NoButton;
    QTimer *Timer1;

    void Timer1Timer();

protected:
    void showEvent(QShowEvent *event) override;

private:
    const Clock &m_clock;
};

} // namespace kvr
