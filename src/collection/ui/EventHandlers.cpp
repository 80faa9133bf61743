/*
 * Turns menu clicks, timer ticks and key presses of the main window into calls on the collector,
 * the settings and the maintenance commands. The view's check mark is the state that the menu
 * methods work from, so it has to be right before the dependent items are refreshed. Interval
 * changes go to the shared state first, then to the menus and the settings file. Maintenance words
 * wait for a free line before they run.
 */
#include "collection/ui/EventHandlers.h"

#include "collection/AutoCheck.h"
#include "collection/Collector.h"
#include "collection/MaintenanceCommands.h"
#include "collection/ui/TGetEventsForm.h"
#include "collection/ui/TSetAutoCheckTime.h"
#include "common/AppSettings.h"
#include "common/AppState.h"
#include "common/MainView.h"
#include "common/MessageService.h"
#include "common/ui/DialogPlacement.h"
#include "link/LoggerConnection.h"
#include "link/LoggerLink.h"

#include <QAction>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>

namespace kvr {

EventHandlers::EventHandlers(MainContext context, MainShell &shell, MainView &view, QWidget *dialogParent,
                             AppSettings &settings, EventLog &eventLog, SiteStore &store, LoggerLink &link,
                             LoggerConnection &connection)
    : m_ctx(context), m_shell(shell), m_view(view), m_dialogParent(dialogParent), m_settings(settings),
      m_link(link), m_connection(connection)
{
    const MainContext &ctx = m_ctx;
    const MaintenanceWords words = settings.maintenanceWords();
    // Replaces the default words the member was built with by those from the settings.
    m_words = TriggerWordMatcher(words.GetEvents, words.ClearBuffer);
    m_collector = std::make_unique<Collector>(
        Collector::Parts{ctx.state, ctx.site, ctx.messages, shell, link, connection, eventLog, store});
}

// Defined here, where Collector is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
EventHandlers::~EventHandlers() = default;

void EventHandlers::GetNewEventsMenuItemClick()
{
    // Clicked while a quiet transaction waits: fetch once the line is free.
    m_collector->getNewEvents();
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
    // The mark is set from toggle()'s answer before the refresh, because applyAutoCheckMenus()
    // reads it back from the view.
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
    // Cancel leaves the state, the captions and the file as they were.
    if (dialog.exec() != QDialog::Accepted)
        return;
    s.AutoCheckTime = dialog.seconds();
    applyAutoCheckMenus();
    m_settings.writeAutoCheckTime();
}

void EventHandlers::GetEventsTimerTimer()
{
    m_collector->tick(m_view.commandChecked(MainCommand::AutoCheckNewEvents));
}

bool EventHandlers::FormKeyDown(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const TriggerWordMatcher::Result hit =
        m_words.feed(event->key(), mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::ControlModifier),
                     mods.testFlag(Qt::AltModifier));
    // False tells the caller that this key completed no word; keys in the middle of a word also
    // end here.
    if (!hit.getEvents && !hit.clearBuffer)
        return false;
    if (m_link.lineBusy()) {
        // The hit is captured by value because this call has returned by the time the line is
        // free.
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
    // One key can complete both words, for example EVENTS and GETEVENTS on the last S. The fetch
    // is then called before the clear, since clearing first would empty the buffer that the fetch
    // reads.
    if (getEvents)
        commands.getEventsFrom([this] { return TGetEventsForm::ask(m_dialogParent); });
    if (clearBuffer)
        commands.clearEventBuffer();
}

} // namespace kvr
