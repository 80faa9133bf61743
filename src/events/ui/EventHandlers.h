#pragma once
#include "events/EventDecoder.h"
#include "events/EventsTimerTick.h"
#include "events/TriggerWordMatcher.h"

#include <QObject>

#include <memory>

class QKeyEvent;

namespace kvr {

class AppSettings;
class EventLog;
class EventRetriever;
class LoggerConnection;
class LoggerControllerFetch;
class LoggerLink;
class LoggerUserFetch;
class SiteStore;
class TMainForm;

// The main window's side of event retrieval: "&Get New Events", the
// automatic check and its interval, the one-second tick and the two hidden
// maintenance words. It also gives the decoder its fetches and the save.
class EventHandlers : public QObject, public SiteSync, public TickConnection {
    Q_OBJECT
public:
    EventHandlers(TMainForm &form, AppSettings &settings, EventLog &eventLog, SiteStore &store,
                  LoggerLink &link, LoggerConnection &connection);
    ~EventHandlers() override;

    void GetNewEventsMenuItemClick();
    void AutoCheckNewEventsMenuItemClick();
    void SetAutoCheckTimeMenuItemClick();
    void GetEventsTimerTimer();
    bool FormKeyDown(QKeyEvent *event);
    // The items that follow the automatic check, and the interval's caption.
    void applyAutoCheckMenus();

    EventDecoder &decoder() { return *decoder_; }
    EventRetriever &retriever() { return *retriever_; }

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
    TMainForm &form_;
    AppSettings &settings_;
    EventLog &eventLog_;
    SiteStore &store_;
    LoggerLink &link_;
    LoggerConnection &connection_;
    std::unique_ptr<LoggerUserFetch> userFetch_;
    std::unique_ptr<LoggerControllerFetch> controllerFetch_;
    std::unique_ptr<EventDecoder> decoder_;
    std::unique_ptr<EventRetriever> retriever_;
    std::unique_ptr<EventsTimerTick> tick_;
    TriggerWordMatcher words_;
};

} // namespace kvr
