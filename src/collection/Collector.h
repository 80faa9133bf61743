#pragma once
#include "collection/EventDecoder.h"
#include "collection/EventsTimerTick.h"

#include <QObject>

#include <functional>
#include <memory>

namespace kvr {

struct AppState;
struct EventStruct;
class EventLog;
class EventRetriever;
class LoggerConnection;
class LoggerControllerFetch;
class LoggerLink;
class LoggerUserFetch;
class MainShell;
class MessageService;
class UnplacedRecords;
class SiteData;
class SiteStore;

// The collection of the logger's events, as the window and the unattended
// collector both run it: the one-second tick with the presence check and
// the automatic check, retrieval of blocks, decoding with the site data (the
// user and controller fetches a keypad change asks for, the saves of the
// data file), filing into the day files through the event log and its
// journal. Nothing here waits for a person: what goes wrong is told as a
// notice through the message seam.
class Collector : public QObject, public SiteSync, public TickConnection {
    Q_OBJECT
public:
    struct Parts {
        AppState &state;
        SiteData &site;
        MessageService &messages;
        MainShell &shell;
        LoggerLink &link;
        LoggerConnection &connection;
        EventLog &eventLog;
        SiteStore &store;
    };
    explicit Collector(Parts parts);
    ~Collector() override;

    // The one-second tick; autoCheck is the automatic check's mark. Events
    // held from before are filed first.
    void tick(bool autoCheck);
    // One retrieval now, or once the line is free when an exchange waits on
    // it. Asked again while one waits, it is still one retrieval; offline,
    // or the logger gone offline meanwhile, nothing.
    void getNewEvents();
    // True while a retrieval waits for the line.
    bool retrievalQueued() const { return m_retrievalQueued; }

    // Called with every event handed to the event log by a retrieval.
    using FiledObserver = std::function<void(const EventStruct &)>;
    void setFiledObserver(FiledObserver observer) { m_filedObserver = std::move(observer); }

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
    void logEvent(const EventStruct &event);

    Parts m_parts;
    std::unique_ptr<LoggerUserFetch> m_userFetch;
    std::unique_ptr<LoggerControllerFetch> m_controllerFetch;
    std::unique_ptr<EventDecoder> m_decoder;
    std::unique_ptr<EventRetriever> m_retriever;
    std::unique_ptr<EventsTimerTick> m_tick;
    std::unique_ptr<UnplacedRecords> m_unplaced;
    FiledObserver m_filedObserver;
    bool m_retrievalQueued = false;
};

} // namespace kvr
