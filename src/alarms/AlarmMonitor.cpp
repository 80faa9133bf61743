/*
 * Takes in filed events, connection changes and the count of held events, and passes the alarms
 * they cause through raise(), which drops known keys, stores the alarm and then starts its
 * actions. Mail goes into a queue in memory that sendDueMail() works through, called from act()
 * for a new alarm and from tick() for retries; mailDone() takes each answer and either ends the
 * entry or sets its next time. The store is refreshed before it is searched for open alarms or
 * keys, because another program may have written to the alarm file.
 */
#include "alarms/AlarmMonitor.h"

#include "alarms/Notifier.h"
#include "alarms/SoundPlayer.h"
#include "common/Clock.h"
#include "events/EventStruct.h"

#include <QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kvr {

AlarmMonitor::AlarmMonitor(AlarmSettings settings, AlarmStore &store, Actions actions, const Clock &clock,
                           QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_store(store), m_actions(actions), m_clock(clock)
{
}

void AlarmMonitor::eventFiled(const EventStruct &event)
{
    const auto kind = alarmKindOfEvent(event.Kind);
    if (!kind || !m_settings.raises(*kind, event.Controller, event.Door))
        return;
    Alarm a;
    a.Kind = *kind;
    // The same event filed again (a block the logger hands out twice, the
    // held events after a restart) is the same alarm.
    a.Key = u"E%1.%2.%3.%4"_s.arg(event.Time, 8, 16, QChar(u'0'))
                .arg(int(event.Controller))
                .arg(int(event.Door))
                .arg(int(event.Kind));
    // Without a time source this stays invalid, and raise() puts the current time in its place.
    a.EventAt = m_eventTime ? m_eventTime(event) : QDateTime();
    // Events count controllers and doors from 0, alarms from 1 with 0 for none: controller 0, door
    // 1 is stored as 1 and 2.
    a.Controller = event.Controller + 1;
    // A lockout or an offline controller is about the keypad or the
    // controller, which the live list shows with no door: its event text
    // in the door column read as a door's name ("2 1 Minute Lockout").
    const bool doorKind = *kind == AlarmKind::DoorForcedOpen || *kind == AlarmKind::DoorOpenTooLong;
    const bool atDoor = *kind != AlarmKind::ControllerOffline && (doorKind || !event.DoorText.isEmpty());
    a.Door = atDoor ? event.Door + 1 : 0;
    a.Text = atDoor ? event.DoorText : QString();
    raise(std::move(a));
}

void AlarmMonitor::connectionChanged(bool online, const QDateTime &at)
{
    if (!online) {
        // Repeated offline reports keep the first time, so the spell is measured from its start.
        if (!m_offlineSince)
            m_offlineSince = at;
        tick(at);
        return;
    }
    // Ends the spell first, so a later tick() can't raise an alarm for it. The open alarm is
    // looked up in the store, so one raised before a restart is cleared too.
    m_offlineSince.reset();
    m_store.refresh();
    if (const Alarm *open = m_store.openAlarm(AlarmKind::LoggerOffline)) {
        (void)m_store.clear(open->Id, at);
        Q_EMIT alarmsChanged();
    }
}

void AlarmMonitor::heldEventsChanged(int count)
{
    m_store.refresh();
    const Alarm *open = m_store.openAlarm(AlarmKind::EventsHeld);
    const QDateTime now = m_clock.now();
    if (count <= 0) {
        if (open) {
            (void)m_store.clear(open->Id, now);
            Q_EMIT alarmsChanged();
        }
        return;
    }
    // One alarm for one spell of holding, even across restarts.
    if (open || !m_settings.raises(AlarmKind::EventsHeld, 0, 0))
        return;
    Alarm a;
    a.Kind = AlarmKind::EventsHeld;
    // Keyed by the moment of raising, so a new spell gets a new key once the old alarm is cleared.
    // Within a spell the openAlarm test above prevents repeats.
    a.Key = u"H%1"_s.arg(now.toMSecsSinceEpoch());
    a.EventAt = now;
    a.Text = u"%1 events wait for their day file"_s.arg(count);
    raise(std::move(a));
}

void AlarmMonitor::tick(const QDateTime &now)
{
    if (m_store.refresh())
        Q_EMIT alarmsChanged();
    // With OfflineMinutes at 5, a spell that began at 10:00:00 raises its alarm on the first tick
    // from 10:05:00 on (300 >= 300 seconds).
    if (m_offlineSince && m_settings.raises(AlarmKind::LoggerOffline, 0, 0) &&
        m_offlineSince->secsTo(now) >= qint64(m_settings.OfflineMinutes) * 60 &&
        !m_store.openAlarm(AlarmKind::LoggerOffline)) {
        Alarm a;
        a.Kind = AlarmKind::LoggerOffline;
        // The key comes from the start of the spell, so later ticks of the same spell build the
        // same key and raise() drops them.
        a.Key = u"O%1"_s.arg(m_offlineSince->toMSecsSinceEpoch());
        a.EventAt = *m_offlineSince;
        a.Text = u"KVR1 offline for %1 minutes"_s.arg(m_settings.OfflineMinutes);
        raise(std::move(a));
    }
    sendDueMail(now);
}

void AlarmMonitor::raise(Alarm alarm)
{
    m_store.refresh();
    if (m_store.hasKey(alarm.Key))
        return;
    alarm.RaisedAt = m_clock.now().toUTC();
    if (!alarm.EventAt.isValid())
        alarm.EventAt = alarm.RaisedAt.toTimeZone(m_clock.zone());
    // A failed write is logged, and the alarm still goes on to its actions. act() needs the
    // alarm's Id, which nothing here sets, so it has to come after this call.
    if (!m_store.raise(alarm))
        qWarning("Alarm %lld could not be written to %s", alarm.Id, qPrintable(m_store.path()));
    Q_EMIT alarmsChanged();
    act(alarm);
}

void AlarmMonitor::act(const Alarm &alarm)
{
    const AlarmRule &rule = m_settings.rule(alarm.Kind);
    if (rule.Notify && m_actions.notifier)
        m_actions.notifier->notify(alarmKindName(alarm.Kind), describe(alarm));
    if (rule.Sound && m_actions.sound)
        m_actions.sound->play();
    if (rule.Mail && m_mailEnabled && m_actions.mail && !m_settings.MailTo.isEmpty()) {
        // Claimed before the first attempt: once claimed, it is never sent
        // again by a restart or the other program.
        (void)m_store.setMail(alarm.Id, AlarmMail::Claimed);
        // Queued with no attempts and due at once, so the call below picks it up, along with any
        // retry that is due by then.
        m_mail.append({alarm.Id, 0, m_clock.now(), false});
        sendDueMail(m_clock.now());
    }
}

void AlarmMonitor::sendDueMail(const QDateTime &now)
{
    if (!m_actions.mail)
        return;
    // Marked first, sent after: a sender may answer before send() returns.
    QList<qint64> due;
    // Entries still waiting for an answer are passed over, so one alarm never has two attempts
    // running. Attempts are counted at sending, not at the answer.
    for (PendingMail &m : m_mail) {
        if (m.inFlight || now < m.nextAt)
            continue;
        m.inFlight = true;
        ++m.attempts;
        due << m.id;
    }
    // Goes by ids rather than by entries, because an answer that comes inside send() lets
    // mailDone() erase from m_mail during this loop.
    for (qint64 id : due) {
        const Alarm *alarm = m_store.find(id);
        if (!alarm) {
            // The store no longer has the alarm, so there is nothing to send and its entry goes.
            m_mail.removeIf([id](const PendingMail &m) { return m.id == id; });
            continue;
        }
        // The answer may come after the monitor is destroyed; the QPointer is null then and the
        // answer is dropped.
        QPointer<AlarmMonitor> self(this);
        m_actions.mail->send(messageFor(*alarm), [self, id](bool sent, const QString &error) {
            if (self)
                self->mailDone(id, sent, error);
        });
    }
}

void AlarmMonitor::mailDone(qint64 id, bool sent, const QString &error)
{
    const auto it =
        std::find_if(m_mail.begin(), m_mail.end(), [id](const PendingMail &m) { return m.id == id; });
    if (it == m_mail.end())
        return;
    it->inFlight = false;
    if (sent) {
        (void)m_store.setMail(id, AlarmMail::Sent);
        m_mail.erase(it);
        return;
    }
    qWarning("Alarm %lld: mail attempt %d failed: %s", id, it->attempts, qPrintable(error));
    // With MailAttempts at 3, failures 1 and 2 each set a retry 60 seconds on; at the third, 3 < 3
    // is false and the mail is given up.
    if (it->attempts < MailAttempts) {
        it->nextAt = m_clock.now().addSecs(MailRetrySeconds);
        return;
    }
    // Erased before the signals go out, so a slot that calls back into the monitor finds no entry
    // for this mail. The iterator can't be used after this.
    m_mail.erase(it);
    (void)m_store.setMail(id, AlarmMail::Failed, error);
    Q_EMIT alarmsChanged();
    Q_EMIT mailFailed(
        id, u"The alarm mail could not be sent after %1 attempts: %2"_s.arg(MailAttempts).arg(error));
}

bool AlarmMonitor::acknowledge(const QList<qint64> &ids, const QString &operatorName, const QString &remark)
{
    // Read once, so all alarms acknowledged together get the same time.
    const QDateTime now = m_clock.now();
    bool any = false;
    m_store.refresh();
    for (qint64 id : ids) {
        const Alarm *a = m_store.find(id);
        if (!a || a->Acknowledged)
            continue;
        (void)m_store.acknowledge(id, operatorName, now, remark);
        any = true;
    }
    if (any)
        Q_EMIT alarmsChanged();
    return any;
}

// Joins place and text, as in "Controller 2, door 1: Lab", with the event time in brackets. An
// empty part is left out together with its colon.
QString AlarmMonitor::describe(const Alarm &alarm)
{
    QString where;
    if (alarm.Controller > 0)
        where = alarm.Door > 0 ? u"Controller %1, door %2"_s.arg(alarm.Controller).arg(alarm.Door)
                               : u"Controller %1"_s.arg(alarm.Controller);
    QStringList parts;
    for (const QString &p : {where, alarm.Text})
        if (!p.isEmpty())
            parts << p;
    return parts.join(u": "_s) + u" ("_s + alarm.EventAt.toString(u"yyyy-MM-dd HH:mm:ss"_s) + u')';
}

MailMessage AlarmMonitor::messageFor(const Alarm &alarm) const
{
    MailMessage m;
    m.To = m_settings.MailTo;
    m.Subject = u"Alarm: "_s + alarmKindName(alarm.Kind) + u" - "_s + describe(alarm);
    // The texts go in through one arg() call, which fills all places at once, so a "%1" inside a
    // door name stays as it is.
    m.Body =
        u"Alarm: %1\nTime: %2\nController: %3\nDoor: %4\nDetails: %5\n\nAcknowledge it in the alarm list "
        u"(Events > Alarms...).\n"_s.arg(alarmKindName(alarm.Kind),
                                         alarm.EventAt.toString(u"yyyy-MM-dd HH:mm:ss"_s),
                                         alarm.Controller ? QString::number(alarm.Controller) : u"-"_s,
                                         alarm.Door ? QString::number(alarm.Door) : u"-"_s, alarm.Text);
    return m;
}

} // namespace kvr
