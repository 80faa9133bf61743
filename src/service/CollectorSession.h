#pragma once
#include "collection/CollectedSummary.h"
#include "common/AppState.h"
#include "service/HeadlessShell.h"
#include "service/LogMessageService.h"
#include "site/SiteData.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace kvr {

class AlarmMonitor;
class AlarmStore;
class AppSettings;
class Clock;
class Collector;
class EventListModel;
class EventLog;
class EventLogFile;
class IniFile;
class LogConnectionView;
class LoggerConnection;
class LoggerLink;
class ProcessMailSender;
class SerialPortScanner;
class SiteStore;

// One stretch of unattended collecting, from taking the data folder to
// handing it back: the settings and the site data as the folder holds them
// now (the window may have changed both meanwhile), the port opened and
// checked, the one-second tick with the automatic check, and at the end the
// port closed between two exchanges. Built anew for every stretch, so
// nothing of the window's time is taken for current.
class CollectorSession : public QObject {
    Q_OBJECT
public:
    CollectorSession(const QString &folder, const Clock &clock, QObject *parent = nullptr);
    ~CollectorSession() override;

    // Reads the folder's files, opens the port and starts the tick.
    void start();
    // Ends the retrieval under way once the block in hand is acknowledged and
    // filed, closes the port, and then calls `done` (at once when no
    // exchange is under way).
    void stop(std::function<void()> done);
    bool stopping() const { return bool(m_done); }

    bool online() const;
    // What this stretch filed.
    const CollectedSummary &filed() const { return m_filed; }
    // Adds what was filed since the last call to the folder's summary for
    // the window.
    void flushSummary();

    Collector &collector() { return *m_collector; }
    AlarmMonitor &alarms() { return *m_alarms; }

private:
    void onTimer();
    void finishStop();
    void finishWhenLineFree();

    QString m_folder;
    const Clock &m_clock;
    AppState m_state;
    SiteData m_site;
    LogMessageService m_messages;
    HeadlessShell m_shell;
    std::unique_ptr<IniFile> m_ini;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<EventListModel> m_list;
    std::unique_ptr<EventLogFile> m_logFile;
    std::unique_ptr<EventLog> m_eventLog;
    std::unique_ptr<SiteStore> m_store;
    std::unique_ptr<LoggerLink> m_link;
    std::unique_ptr<SerialPortScanner> m_scanner;
    std::unique_ptr<LogConnectionView> m_view;
    std::unique_ptr<LoggerConnection> m_connection;
    std::unique_ptr<Collector> m_collector;
    std::unique_ptr<AlarmStore> m_alarmStore;
    std::unique_ptr<ProcessMailSender> m_mail;
    std::unique_ptr<AlarmMonitor> m_alarms;
    QTimer m_timer;
    bool m_inTick = false;
    std::function<void()> m_done;
    CollectedSummary m_filed;
    CollectedSummary m_unflushed;
};

} // namespace kvr
