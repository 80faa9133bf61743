#pragma once
#include "access/AccessTable.h"
#include "common/AppSettings.h"

#include <QMargins>
#include <QObject>
#include <QRect>

#include <memory>

class QKeyEvent;

namespace kvr {

class TMainForm;
class IniFile;
class EventLogFile;
class EventLog;
class SiteStore;
class DisplayHandlers;
class LinkHandlers;
class EventHandlers;
class AccessHandlers;
class AlarmHandlers;
class ControllersHandlers;
class SearchHandlers;
class UsersHandlers;
class ReportsHandlers;
class PrintTarget;
class QtPrintTarget;

// Connects the main window's commands and timers to the subsystems'
// handlers and runs the start-up and shut-down steps in their order. The
// window owns it (and nothing else does); it owns every handler, declared
// after what the handlers use, so they go in the reverse order, before the
// window's widgets.
class MainWiring : public QObject {
    Q_OBJECT
public:
    explicit MainWiring(TMainForm &form);
    ~MainWiring() override;

    void FormCreate();
    void FormActivate();
    void FormClose();
    bool FormKeyDown(QKeyEvent *event);
    void toolbarShownChanged(bool shown);

    EventLog &eventLog() { return *m_eventLog; }
    SiteStore &siteStore() { return *m_siteStore; }
    AppSettings &settings() { return *m_settings; }
    LinkHandlers &link() { return *m_link; }
    EventHandlers &events() { return *m_events; }
    AccessHandlers &access() { return *m_access; }
    AlarmHandlers &alarms() { return *m_alarms; }
    // The printer every printed list uses (and its setup dialog keeps).
    PrintTarget &printer();

private:
    void connectCommands();
    MainWindowSettings currentWindowSettings() const;
    QMargins frameMargins() const;
    void placeWindow();
    void applyAccess(AccessItems items);
    void tellCollected();
    void showAlarmCount(int count);

    TMainForm &m_form;
    // The normal-state window's outer rectangle to apply once the frame is
    // known; from the settings file, or the designed size centred on the
    // screen when the file has none.
    QRect m_frame;
    bool m_frameFromFile = false;
    QMargins m_normalMargins; // the frame as last seen around the normal-state window
    std::unique_ptr<IniFile> m_ini;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<EventLogFile> m_logFile;
    std::unique_ptr<EventLog> m_eventLog;
    std::unique_ptr<SiteStore> m_siteStore;
    std::unique_ptr<DisplayHandlers> m_display;
    std::unique_ptr<LinkHandlers> m_link;
    std::unique_ptr<EventHandlers> m_events;
    std::unique_ptr<AccessHandlers> m_access;
    // Hears the log's filed events: goes before the log (see ~MainWiring).
    std::unique_ptr<AlarmHandlers> m_alarms;
    // Before the windows that print with it.
    std::unique_ptr<QtPrintTarget> m_printer;
    std::unique_ptr<SearchHandlers> m_search;
    std::unique_ptr<UsersHandlers> m_users;
    std::unique_ptr<ControllersHandlers> m_controllers;
    std::unique_ptr<ReportsHandlers> m_reports;
};

} // namespace kvr
