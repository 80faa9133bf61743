/*
 * Builds the parts that collect, file, summarise and raise alarms for the events of one data
 * folder, and drives them from a one-second timer. The constructor only creates and wires the
 * parts, which share m_state; start() then reads the settings and site data, opens the port and
 * starts the timer. onTimer() runs the collector first, then the alarms, then the summary. stop()
 * stores its callback in m_done, and finishStop() closes the port and calls it back once the
 * exchange under way is over.
 */
#include "service/CollectorSession.h"

#include "alarms/AlarmMonitor.h"
#include "alarms/AlarmSettings.h"
#include "alarms/AlarmStore.h"
#include "alarms/ProcessMailSender.h"
#include "collection/Collector.h"
#include "collection/EventLog.h"
#include "collection/EventLogFile.h"
#include "collection/EventRetriever.h"
#include "common/AppSettings.h"
#include "common/Clock.h"
#include "common/FileOps.h"
#include "common/IniFile.h"
#include "common/LoggerTime.h"
#include "events/EventKinds.h"
#include "events/EventListModel.h"
#include "link/LoggerConnection.h"
#include "link/LoggerLink.h"
#include "link/SerialPortScanner.h"
#include "service/LogConnectionView.h"
#include "service/ServiceLog.h"
#include "site/SiteStore.h"

#include <QDir>

namespace kvr {

namespace {
const QString CollectorName = QStringLiteral("KVR Collector");
}

// m_folder ends in a slash because file names are appended to it directly, as in AppDir + BaseName
// + ".INI".
CollectorSession::CollectorSession(const QString &folder, const Clock &clock, QObject *parent)
    : QObject(parent), m_folder(QDir(folder).absolutePath() + u'/'), m_clock(clock)
{
    m_state.AppDir = m_folder;
    m_ini = std::make_unique<IniFile>(m_state.AppDir + m_state.BaseName + QStringLiteral(".INI"));
    m_state.SettingsFile = m_ini.get();
    m_settings = std::make_unique<AppSettings>(*m_ini, m_state);
    m_list = std::make_unique<EventListModel>(m_state);
    m_logFile = std::make_unique<EventLogFile>(m_state, m_messages, m_clock);
    m_eventLog = std::make_unique<EventLog>(m_state, m_clock, *m_list, *m_logFile);
    m_store = std::make_unique<SiteStore>(m_site, m_state, m_messages);
    m_link = std::make_unique<LoggerLink>(m_state, m_shell, m_clock);
    m_scanner = std::make_unique<SerialPortScanner>([this] { return m_settings->extraPorts(); });
    // m_alarms is created further down, so the test keeps a change reported before then from
    // reaching a null pointer.
    m_view = std::make_unique<LogConnectionView>([this](bool online, const QString &series) {
        m_eventLog->LogSoftwareEvent(EventLog::connectionEvent(online, series));
        if (m_alarms)
            m_alarms->connectionChanged(online, m_clock.now());
    });
    m_connection =
        std::make_unique<LoggerConnection>(m_state, *m_link, *m_scanner, *m_view, m_messages, m_shell);
    m_collector = std::make_unique<Collector>(Collector::Parts{m_state, m_site, m_messages, m_shell, *m_link,
                                                               *m_connection, *m_eventLog, *m_store});
    // An event is counted twice on purpose: m_filed keeps the whole stretch, m_unflushed only what
    // the folder's summary does not hold yet.
    m_collector->setFiledObserver([this](const EventStruct &event) {
        const QDateTime moment =
            LoggerTime::toDateTime(event.Time, m_clock.zone(), m_state.LoggerDstOffset).toLocalTime();
        const int colour = colourClassOfKind(event.Kind);
        m_filed.add(colour, moment);
        m_unflushed.add(colour, moment);
    });
    // The alarms of this stretch: whoever holds the line raises and mails
    // them; the alarm file keeps one from being raised or mailed twice.
    // No desktop and no sound here: the mail reaches a person.
    const AlarmSettings alarmSettings = AlarmSettings::read(*m_ini);
    m_alarmStore = std::make_unique<AlarmStore>([this] { return m_folder; }, FileOps::system());
    m_mail = std::make_unique<ProcessMailSender>(alarmSettings.MailCommand);
    m_alarms = std::make_unique<AlarmMonitor>(alarmSettings, *m_alarmStore,
                                              AlarmMonitor::Actions{nullptr, nullptr, m_mail.get()}, m_clock);
    m_alarms->setMailEnabled(true);
    m_alarms->setEventTime([this](const EventStruct &e) {
        return LoggerTime::toDateTime(e.Time, m_clock.zone(), m_state.LoggerDstOffset);
    });
    connect(m_alarms.get(), &AlarmMonitor::mailFailed, this, [](qint64, const QString &message) {
        ServiceLog::error(QStringLiteral("Alarm mail not sent: ") + message);
    });
    m_eventLog->setFiledObserver([this](const EventStruct &e) { m_alarms->eventFiled(e); });
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &CollectorSession::onTimer);
}

CollectorSession::~CollectorSession()
{
    m_timer.stop();
    // The observer uses m_alarms, which is destroyed before m_eventLog because members go in
    // reverse order of declaration, so it is taken off first.
    m_eventLog->setFiledObserver({});
    if (m_link)
        m_link->close();
    // m_state outlives m_ini, so the raw pointer is cleared before the file object goes.
    m_state.SettingsFile = nullptr;
}

void CollectorSession::start()
{
    m_settings->readForCollecting();
    // The site data as the window left it; the backup when the file
    // cannot be read (said in the log).
    [[maybe_unused]] const bool loaded = m_store->LoadAtStartup();
    m_connection->refreshPortList();
    const QList<PortEntry> &ports = m_connection->ports();
    // The port number set is kept while the list has it; otherwise the first port found is taken.
    // With 3 set and ports 5 and 7 present, 5 is used. An empty list leaves the number as it is.
    const bool known = std::any_of(ports.begin(), ports.end(),
                                   [&](const PortEntry &e) { return e.number == m_state.ComPortNumber; });
    if (!known && !ports.isEmpty())
        m_state.ComPortNumber = uint8_t(ports.first().number);
    m_connection->openLoggerPort(m_state.ComPortNumber, true, true);
    if (!m_connection->isOnline())
        m_connection->checkForKVR1();
    // A logger that was offline from the outset need not cause a change to report, so the alarms
    // are told here.
    if (!m_connection->isOnline())
        m_alarms->connectionChanged(false, m_clock.now());
    m_timer.start();
}

bool CollectorSession::online() const
{
    return m_connection->isOnline();
}

void CollectorSession::onTimer()
{
    // A wait inside tick() can run the event loop and fire this timer again; m_inTick keeps a
    // second exchange from starting within the first.
    if (m_inTick || m_done || !m_shell.eventsTimerEnabled())
        return;
    m_inTick = true;
    m_collector->tick(true);
    m_inTick = false;
    m_alarms->heldEventsChanged(m_eventLog->pending().heldCount());
    m_alarms->tick(m_clock.now());
    flushSummary();
    // stop() may have been called from the event loop during the tick; it then left the finish to
    // this point.
    if (m_done)
        finishStop();
}

void CollectorSession::flushSummary()
{
    if (m_unflushed.isEmpty())
        return;
    // The counts are dropped only after a successful write. If 3 events fail to be written and 2
    // more are filed, the next call adds all 5.
    if (CollectedSummary::addTo(m_folder, m_unflushed))
        m_unflushed = CollectedSummary();
}

// The callback must not be empty, since a set m_done is what marks the session as stopping. A
// further call while one is pending returns without keeping its callback.
void CollectorSession::stop(std::function<void()> done)
{
    if (m_done)
        return;
    m_done = std::move(done);
    m_timer.stop();
    m_collector->retriever().stopAfterBlock();
    // Inside the tick (a wait of the link lets the event loop run) the
    // exchange goes on to its end; the tick finishes the stop.
    if (!m_inTick)
        finishWhenLineFree();
}

// Polls every 20 ms without blocking, so the exchange can go on in the event loop. Having this
// object as context cancels the retry if the session is destroyed.
void CollectorSession::finishWhenLineFree()
{
    // An exchange of the start (the port's first check) ends within its
    // time-out; look again shortly.
    if (m_link->lineBusy())
        QTimer::singleShot(20, this, [this] { finishWhenLineFree(); });
    else
        finishStop();
}

void CollectorSession::finishStop()
{
    if (!m_done)
        return;
    flushSummary();
    m_link->close();
    // The callback is moved out and m_done cleared before the call, and no member is touched
    // afterwards, so the callback may destroy the session.
    const std::function<void()> done = std::move(m_done);
    m_done = nullptr;
    done();
}

} // namespace kvr
