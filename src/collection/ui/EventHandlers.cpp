#include "collection/ui/EventHandlers.h"

#include "collection/AutoCheck.h"
#include "collection/EventLog.h"
#include "collection/EventRetriever.h"
#include "collection/MaintenanceCommands.h"
#include "collection/ui/TGetEventsForm.h"
#include "collection/ui/TSetAutoCheckTime.h"
#include "common/AppSettings.h"
#include "common/AppState.h"
#include "common/MainView.h"
#include "common/MessageService.h"
#include "common/ui/DialogPlacement.h"
#include "controllers/LoggerControllerFetch.h"
#include "link/LoggerConnection.h"
#include "link/LoggerLink.h"
#include "site/LoggerUserFetch.h"
#include "site/SiteStore.h"

#include <QAction>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>

namespace kvr {

EventHandlers::EventHandlers(MainContext context, MainShell &shell, MainView &view, QWidget *dialogParent,
                             AppSettings &settings, EventLog &eventLog, SiteStore &store, LoggerLink &link,
                             LoggerConnection &connection)
    : m_ctx(context), m_shell(shell), m_view(view), m_dialogParent(dialogParent), m_settings(settings),
      m_eventLog(eventLog), m_store(store), m_link(link), m_connection(connection)
{
    const MainContext &ctx = m_ctx;
    const MaintenanceWords words = settings.maintenanceWords();
    m_words = TriggerWordMatcher(words.GetEvents, words.ClearBuffer);
    m_userFetch = std::make_unique<LoggerUserFetch>(link, shell, ctx.messages, ctx.site);
    m_controllerFetch = std::make_unique<LoggerControllerFetch>(link, ctx.site);
    m_decoder = std::make_unique<EventDecoder>(ctx.site, *this);
    m_retriever = std::make_unique<EventRetriever>(link, shell, *m_decoder,
                                                   [this](const EventStruct &e) { m_eventLog.LogEvent(e); });
    m_retriever->setPending(&m_eventLog.pending());
    m_tick = std::make_unique<EventsTimerTick>(ctx.state, shell, *this, link, *m_retriever);
}

EventHandlers::~EventHandlers() = default;

void EventHandlers::GetNewEventsMenuItemClick()
{
    // Clicked while a quiet transaction waits: fetch once the line is free.
    if (m_link.lineBusy())
        return m_link.whenLineFree(this, [this] { GetNewEventsMenuItemClick(); });
    m_retriever->GetNewEvents(false);
}

void EventHandlers::applyAutoCheckMenus()
{
    const AppState &s = m_ctx.state;
    const AutoCheckMenuState m =
        AutoCheck::menuState(m_view.commandChecked(MainCommand::AutoCheckNewEvents), s.Online);
    m_view.setCommandEnabled(MainCommand::SetAutoCheckTime, m.setTimeEnabled);
    m_view.setCommandEnabled(MainCommand::GetNewEvents, m.getNewEventsEnabled);
    m_view.setCommandText(MainCommand::SetAutoCheckTime, AutoCheck::menuCaption(s.AutoCheckTime));
}

void EventHandlers::AutoCheckNewEventsMenuItemClick()
{
    // The menu has already flipped the check mark.
    const bool was = !m_view.commandChecked(MainCommand::AutoCheckNewEvents);
    const AutoCheckMenuState m = AutoCheck::toggle(was, m_ctx.state.Online, m_ctx.state);
    m_view.setCommandChecked(MainCommand::AutoCheckNewEvents, m.autoCheck);
    applyAutoCheckMenus();
    m_settings.writeAutoCheck(m.autoCheck);
}

void EventHandlers::SetAutoCheckTimeMenuItemClick()
{
    AppState &s = m_ctx.state;
    TSetAutoCheckTime dialog(m_dialogParent);
    dialog.setSeconds(s.AutoCheckTime);
    centreOverOwner(&dialog, m_dialogParent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    s.AutoCheckTime = dialog.seconds();
    applyAutoCheckMenus();
    m_settings.writeAutoCheckTime();
}

void EventHandlers::GetEventsTimerTimer()
{
    if (m_link.lineBusy())
        return; // the tick's turn is skipped (see onTick)
    // Nobody may be at the machine: nothing on this path waits for a click.
    const MessageService::NoticeScope notices(m_ctx.messages);
    // What waits from before (an earlier run's, or events whose day file
    // could not be written) is filed before anything new is fetched.
    m_eventLog.fileHeldEvents();
    m_retriever->logKeptBlocks();
    m_tick->onTick(m_view.commandChecked(MainCommand::AutoCheckNewEvents));
}

bool EventHandlers::FormKeyDown(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const TriggerWordMatcher::Result hit =
        m_words.feed(event->key(), mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::ControlModifier),
                     mods.testFlag(Qt::AltModifier));
    if (!hit.getEvents && !hit.clearBuffer)
        return false;
    if (m_link.lineBusy()) {
        m_link.whenLineFree(this, [this, hit] { runMaintenance(hit.getEvents, hit.clearBuffer); });
        return true;
    }
    runMaintenance(hit.getEvents, hit.clearBuffer);
    return true;
}

void EventHandlers::runMaintenance(bool getEvents, bool clearBuffer)
{
    MaintenanceCommands commands(m_link, m_ctx.messages, m_shell, m_ctx.state,
                                 [this](bool on) { m_connection.setLoggerOnline(on); });
    if (getEvents)
        commands.getEventsFrom([this] { return TGetEventsForm::ask(m_dialogParent); });
    if (clearBuffer)
        commands.clearEventBuffer();
}

// ---- SiteSync ----------------------------------------------------------

// The decoder's fetches and saves run in the middle of a block whose records
// the logger has already let go: a failure is told without waiting, and the
// event is logged with what the site knows. Offline nothing is tried; the
// next event that needs the slot asks again.

void EventHandlers::fetchLoggerUser(int slot, bool takeName, bool takeCode)
{
    if (!m_connection.isOnline())
        return;
    const MessageService::NoticeScope notices(m_ctx.messages);
    m_userFetch->FetchLoggerUser(slot, takeName, takeCode);
}

bool EventHandlers::fetchLoggerController(int slot)
{
    return m_connection.isOnline() && m_controllerFetch->FetchLoggerController(slot);
}

void EventHandlers::saveSiteData()
{
    const MessageService::NoticeScope notices(m_ctx.messages);
    m_store.SaveSiteData();
}

// ---- TickConnection ----------------------------------------------------

bool EventHandlers::refreshPortList()
{
    return m_connection.refreshPortList();
}

bool EventHandlers::isOnline() const
{
    return m_connection.isOnline();
}

bool EventHandlers::isPortOpen() const
{
    return m_connection.isPortOpen();
}

void EventHandlers::checkForKVR1()
{
    m_connection.checkForKVR1();
}

bool EventHandlers::pingLogger()
{
    return m_connection.pingLogger();
}

void EventHandlers::setLoggerOnline(bool online)
{
    m_connection.setLoggerOnline(online);
}

} // namespace kvr
