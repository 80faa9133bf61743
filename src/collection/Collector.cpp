#include "collection/Collector.h"

#include "collection/EventLog.h"
#include "collection/EventRetriever.h"
#include "collection/UnplacedRecords.h"
#include "common/MessageService.h"
#include "controllers/LoggerControllerFetch.h"
#include "link/LoggerConnection.h"
#include "link/LoggerLink.h"
#include "site/LoggerUserFetch.h"
#include "site/SiteStore.h"

namespace kvr {

Collector::Collector(Parts parts) : m_parts(parts)
{
    m_userFetch = std::make_unique<LoggerUserFetch>(parts.link, parts.shell, parts.messages, parts.site);
    m_controllerFetch = std::make_unique<LoggerControllerFetch>(parts.link, parts.site);
    m_decoder = std::make_unique<EventDecoder>(parts.site, *this);
    m_retriever = std::make_unique<EventRetriever>(parts.link, parts.shell, *m_decoder,
                                                   [this](const EventStruct &e) { logEvent(e); });
    m_retriever->setPending(&parts.eventLog.pending());
    m_unplaced = std::make_unique<UnplacedRecords>(parts.eventLog.file());
    m_retriever->setUnplacedKeeper([this](const QByteArray &records) { return m_unplaced->keep(records); });
    m_tick = std::make_unique<EventsTimerTick>(parts.state, parts.shell, *this, parts.link, *m_retriever);
}

Collector::~Collector() = default;

void Collector::logEvent(const EventStruct &event)
{
    m_parts.eventLog.LogEvent(event);
    if (m_filedObserver)
        m_filedObserver(event);
}

void Collector::tick(bool autoCheck)
{
    if (m_parts.link.lineBusy())
        return; // the tick's turn is skipped (see EventsTimerTick::onTick)
    // Nobody may be at the machine: nothing on this path waits for a click.
    const MessageService::NoticeScope notices(m_parts.messages);
    // What waits from before (an earlier run's, or events whose day file
    // could not be written) is filed before anything new is fetched.
    m_parts.eventLog.fileHeldEvents();
    m_retriever->logKeptBlocks();
    m_tick->onTick(autoCheck);
}

void Collector::getNewEvents()
{
    // Get New Events is offered only online: asked for before the logger
    // went offline and run after (it waited for the line), it is dropped.
    if (!m_parts.connection.isOnline())
        return;
    if (m_parts.link.lineBusy()) {
        // Pressed again while one waits: still one retrieval.
        if (m_retrievalQueued)
            return;
        m_retrievalQueued = true;
        m_parts.link.whenLineFree(this, [this] {
            m_retrievalQueued = false;
            if (m_parts.connection.isOnline())
                getNewEvents();
        });
        return;
    }
    m_retriever->GetNewEvents(false);
}

// ---- SiteSync ----------------------------------------------------------

// The decoder's fetches and saves run in the middle of a block whose records
// the logger has already let go: a failure is told without waiting, and the
// event is logged with what the site knows. Offline nothing is tried; the
// next event that needs the slot asks again.

void Collector::fetchLoggerUser(int slot, bool takeName, bool takeCode)
{
    if (!m_parts.connection.isOnline())
        return;
    const MessageService::NoticeScope notices(m_parts.messages);
    m_userFetch->FetchLoggerUser(slot, takeName, takeCode);
}

bool Collector::fetchLoggerController(int slot)
{
    return m_parts.connection.isOnline() && m_controllerFetch->FetchLoggerController(slot);
}

void Collector::saveSiteData()
{
    const MessageService::NoticeScope notices(m_parts.messages);
    m_parts.store.SaveSiteData();
}

// ---- TickConnection ----------------------------------------------------

bool Collector::refreshPortList()
{
    return m_parts.connection.refreshPortList();
}

bool Collector::isOnline() const
{
    return m_parts.connection.isOnline();
}

bool Collector::isPortOpen() const
{
    return m_parts.connection.isPortOpen();
}

void Collector::checkForKVR1()
{
    m_parts.connection.checkForKVR1();
}

bool Collector::pingLogger()
{
    return m_parts.connection.pingLogger();
}

void Collector::setLoggerOnline(bool online)
{
    m_parts.connection.setLoggerOnline(online);
}

} // namespace kvr
