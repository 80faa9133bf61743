#pragma once
#include "access/AccessTable.h"
#include "app/AppSettings.h"

#include <QObject>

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
class ControllersHandlers;
class SearchHandlers;
class UsersHandlers;

// Connects the main window's menus, toolbar and timers to the subsystems'
// handlers and runs the start-up and shut-down steps in their order. It owns
// the subsystems' objects for the life of the window.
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

private:
    MainWindowSettings currentWindowSettings() const;
    void applyAccess(AccessItems items);

    TMainForm &m_form;
    std::unique_ptr<IniFile> m_ini;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<EventLogFile> m_logFile;
    std::unique_ptr<EventLog> m_eventLog;
    std::unique_ptr<SiteStore> m_siteStore;
    DisplayHandlers *m_display = nullptr;
    LinkHandlers *m_link = nullptr;
    EventHandlers *m_events = nullptr;
    std::unique_ptr<AccessHandlers> m_access;
    std::unique_ptr<SearchHandlers> m_search;
    std::unique_ptr<UsersHandlers> m_users;
    std::unique_ptr<ControllersHandlers> m_controllers;
};

} // namespace kvr
