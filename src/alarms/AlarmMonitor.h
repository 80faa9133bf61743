#pragma once
#include "alarms/AlarmSettings.h"
#include "alarms/AlarmStore.h"
#include "alarms/MailSender.h"

#include <QDateTime>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace kvr {

class Clock;
class Notifier;
class SoundPlayer;
struct EventStruct;

// Turns what collecting sees into alarms and their actions: the filed
// events of the four alarm kinds, the logger off the line for longer than
// the set minutes, events held back from their day file. Each alarm is
// written to the store first (once per key, across restarts) and then
// notified, sounded and mailed as its kind says. Nothing here waits: the
// notification and the sound return at once, the mail runs as its own
// process and is retried from tick() (three attempts, a minute apart, each
// with the sender's time-out), then reported once through `mailFailed`.
//
// The program that holds the line raises the alarms; only one with
// setMailEnabled(true) sends their mail, and the claim written before the
// first attempt keeps another program, or a restart, from sending it again.
class AlarmMonitor : public QObject {
    Q_OBJECT
public:
    struct Actions {
        Notifier *notifier = nullptr;
        SoundPlayer *sound = nullptr;
        MailSender *mail = nullptr;
    };
    static constexpr int MailAttempts = 3;
    static constexpr int MailRetrySeconds = 60;

    AlarmMonitor(AlarmSettings settings, AlarmStore &store, Actions actions, const Clock &clock,
                 QObject *parent = nullptr);

    // The filed event's own time for the list; without it, now.
    void setEventTime(std::function<QDateTime(const EventStruct &)> eventTime)
    {
        m_eventTime = std::move(eventTime);
    }
    void setSettings(const AlarmSettings &settings) { m_settings = settings; }
    const AlarmSettings &settings() const { return m_settings; }
    // New actions (the settings changed the commands). A mail on its way
    // keeps the sender it went to, which must live until it answers.
    void setActions(Actions actions) { m_actions = actions; }
    void setMailEnabled(bool on) { m_mailEnabled = on; }
    AlarmStore &store() { return m_store; }

    // An event is in its day file.
    void eventFiled(const EventStruct &event);
    void connectionChanged(bool online, const QDateTime &at);
    void heldEventsChanged(int count);
    // Once a second or so: the offline time, the mail retries, and what the
    // other program wrote to the alarm file.
    void tick(const QDateTime &now);
    // False when none of them could be acknowledged (unknown, or already).
    bool acknowledge(const QList<qint64> &ids, const QString &operatorName, const QString &remark);
    int unacknowledgedCount() const { return m_store.unacknowledgedCount(); }

Q_SIGNALS:
    // The store changed: an alarm raised or acknowledged, here or by the
    // other program.
    void alarmsChanged();
    // Every attempt at the alarm's mail failed; said once per alarm.
    void mailFailed(qint64 id, const QString &message);

private:
    struct PendingMail {
        qint64 id = 0;
        int attempts = 0;
        QDateTime nextAt;
        bool inFlight = false;
    };
    void raise(Alarm alarm);
    void act(const Alarm &alarm);
    void sendDueMail(const QDateTime &now);
    void mailDone(qint64 id, bool sent, const QString &error);
    MailMessage messageFor(const Alarm &alarm) const;
    static QString describe(const Alarm &alarm);

    AlarmSettings m_settings;
    AlarmStore &m_store;
    Actions m_actions;
    const Clock &m_clock;
    std::function<QDateTime(const EventStruct &)> m_eventTime;
    bool m_mailEnabled = true;
    std::optional<QDateTime> m_offlineSince;
    QList<PendingMail> m_mail;
};

} // namespace kvr
