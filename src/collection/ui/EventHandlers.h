#pragma once
#include "collection/TriggerWordMatcher.h"
#include "common/MainContext.h"

#include <QObject>

#include <memory>

class QKeyEvent;
class QWidget;

namespace kvr {

class AppSettings;
class Collector;
class EventLog;
class LoggerConnection;
class LoggerLink;
class SiteStore;
class MainShell;
class MainView;

// The main window's side of event retrieval: "&Get New Events", the
// automatic check and its interval, the one-second tick and the two hidden
// maintenance words. The collecting itself is the Collector's.
class EventHandlers : public QObject {
    Q_OBJECT
public:
    EventHandlers(MainContext context, MainShell &shell, MainView &view, QWidget *dialogParent,
                  AppSettings &settings, EventLog &eventLog, SiteStore &store, LoggerLink &link,
                  LoggerConnection &connection);
    ~EventHandlers() override;

    void GetNewEventsMenuItemClick();
    void AutoCheckNewEventsMenuItemClick();
    void SetAutoCheckTimeMenuItemClick();
    void GetEventsTimerTimer();
    bool FormKeyDown(QKeyEvent *event);
    // The items that follow the automatic check, and the interval's caption.
    void applyAutoCheckMenus();

    Collector &collector() { return *m_collector; }

private:
    void runMaintenance(bool getEvents, bool clearBuffer);

    MainContext m_ctx;
    MainShell &m_shell;
    MainView &m_view;
    QWidget *m_dialogParent;
    AppSettings &m_settings;
    LoggerLink &m_link;
    LoggerConnection &m_connection;
    std::unique_ptr<Collector> m_collector;
    TriggerWordMatcher m_words;
};

} // namespace kvr
