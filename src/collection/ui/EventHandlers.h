#pragma once
#include "collection/EventDecoder.h"
#include "collection/EventsTimerTick.h"
#include "collection/TriggerWordMatcher.h"
#include "common/MainContext.h"

#include <QObject>

#include <memory>

class QKeyEvent;
class QWidget;

namespace kvr {

class AppSettings;
class EventLog;
class EventRetriever;
class LoggerConnection;
class LoggerControllerFetch;
class LoggerLink;
class LoggerUserFetch;
class SiteStore;
class MainShell;
class MainView;

// The main window's side of event retrieval: "&Get New Events", the
// automatic check and its interval, the one-second tick and the two hidden
// maintenance words. It also gives the decoder its fetches and the save.
class EventHandlers : public QObject, public SiteSync, public TickConnection {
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

    EventDecoder &decoder() { return *m_decoder; }
    EventRetriever &retriever() { return *m_retriever; }

    // SiteSync
    void fetchLoggerUser(int slot, bool takeName, bool takeCode) override;
    bool fetchLoggerController(int slot) override;
    void saveSiteData() override;

    // TickConnection
    bool refreshPortList() override;
    bool isOnline() const override;
    bool isPortOpen() const override;
    void checkForKVR1() override;
    bool pingLogger() override;
    void setLoggerOnline(bool online) override;

private:
    void runMaintenance(bool getEvents, bool clearBuffer);

    MainContext m_ctx;
    MainShell &m_shell;
    MainView &m_view;
    QWidget *m_dialogParent;
    AppSettings &m_settings;
    EventLog &m_eventLog;
    SiteStore &m_store;
    LoggerLink &m_link;
    LoggerConnection &m_connection;
    std::unique_ptr<LoggerUserFetch> m_userFetch;
    std::unique_ptr<LoggerControllerFetch> m_controllerFetch;
    std::unique_ptr<EventDecoder> m_decoder;
    std::unique_ptr<EventRetriever> m_retriever;
    std::unique_ptr<EventsTimerTick> m_tick;
    TriggerWordMatcher m_words;
};

} // namespace kvr
