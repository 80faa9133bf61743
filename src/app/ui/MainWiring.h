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

    EventLog &eventLog() { return *eventLog_; }
    SiteStore &siteStore() { return *siteStore_; }
    AppSettings &settings() { return *settings_; }
    LinkHandlers &link() { return *link_; }
    EventHandlers &events() { return *events_; }
    AccessHandlers &access() { return *access_; }

private:
    MainWindowSettings currentWindowSettings() const;
    void applyAccess(AccessItems items);

    TMainForm &form_;
    std::unique_ptr<IniFile> ini_;
    std::unique_ptr<AppSettings> settings_;
    std::unique_ptr<EventLogFile> logFile_;
    std::unique_ptr<EventLog> eventLog_;
    std::unique_ptr<SiteStore> siteStore_;
    DisplayHandlers *display_ = nullptr;
    LinkHandlers *link_ = nullptr;
    EventHandlers *events_ = nullptr;
    std::unique_ptr<AccessHandlers> access_;
};

} // namespace kvr
