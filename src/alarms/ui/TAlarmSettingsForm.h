#pragma once
#include "alarms/AlarmSettings.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kvr {

class MessageService;

// Settings > Alarms...: per alarm kind whether it raises an alarm, what the
// alarm does and which doors it is limited to; the offline minutes, the mail
// command and its recipients, the sound command.
class TAlarmSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TAlarmSettingsForm(MessageService *messages, QWidget *parent = nullptr);

    void setSettings(const AlarmSettings &settings);
    AlarmSettings settings() const;

    struct KindRow {
        QCheckBox *Enabled = nullptr;
        QCheckBox *Notify = nullptr;
        QCheckBox *Sound = nullptr;
        QCheckBox *Mail = nullptr;
        QLineEdit *Doors = nullptr;
    };
    std::array<KindRow, AlarmKindCount> Rows;
    QSpinBox *OfflineMinutesEdit = nullptr;
    QLineEdit *MailCommandEdit = nullptr;
    QLineEdit *MailToEdit = nullptr;
    QLineEdit *SoundCommandEdit = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *HelpButton = nullptr;

Q_SIGNALS:
    void helpRequested();

public Q_SLOTS:
    void accept() override;

private:
    void updateRow(int row);

    MessageService *m_messages;
};

} // namespace kvr
