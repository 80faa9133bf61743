#pragma once
#include "alarms/AlarmMonitor.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace kvr {

struct AppState;
class AlarmListModel;
class AlarmStore;
class Clock;
class FileDialogs;
class IniFile;
class ListPrintout;
class MessageService;
class TAlarmListForm;

// The alarms in the window: owns the alarm file, the monitor and its
// actions (desktop notification, sound, mail command); Settings > Alarms...
// and Events > Alarms...; tells the status bar how many alarms wait for an
// acknowledgement.
class AlarmHandlers : public QObject {
    Q_OBJECT
public:
    struct Context {
        AppState &state;
        MessageService &messages;
        FileDialogs &fileDialogs;
        const Clock &clock;
        IniFile &ini;
        QWidget *dialogParent = nullptr;
    };
    struct Hooks {
        // The name of the operator logged in, empty when nobody is.
        std::function<QString()> operatorName;
        // Print options and printout of a list (the program's ListPrinting).
        std::function<void(const ListPrintout &, QWidget *)> printList;
        std::function<void(QWidget *)> showHelp;
        // The tests' actions; the real ones when not given.
        Notifier *notifier = nullptr;
        SoundPlayer *sound = nullptr;
        MailSender *mail = nullptr;
    };
    AlarmHandlers(Context context, Hooks hooks);
    ~AlarmHandlers() override;

    AlarmMonitor &monitor() { return *m_monitor; }
    int unacknowledgedCount() const { return m_monitor->unacknowledgedCount(); }
    // The open alarm list, if any.
    TAlarmListForm *listWindow() const;

    void AlarmsMenuItemClick();
    void AlarmSettingsMenuItemClick();

Q_SIGNALS:
    void unacknowledgedChanged(int count);

private:
    void applySettings(const AlarmSettings &settings);
    void acknowledge(const QList<qint64> &ids);
    void exportCsv();

    Context m_ctx;
    Hooks m_hooks;
    std::unique_ptr<AlarmStore> m_store;
    std::unique_ptr<Notifier> m_ownNotifier;
    std::unique_ptr<SoundPlayer> m_ownSound;
    std::unique_ptr<MailSender> m_ownMail;
    std::unique_ptr<AlarmMonitor> m_monitor;
    std::unique_ptr<AlarmListModel> m_model;
    QPointer<TAlarmListForm> m_list;
};

} // namespace kvr
