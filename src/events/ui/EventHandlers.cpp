/*
 * Connects the main window's event-retrieval menu items, button and timer to the objects that do
 * the work, and creates those objects. A click, tick or typed word goes down to the retriever, the
 * tick object or the maintenance commands. The SiteSync and TickConnection overrides are the way
 * back up: they forward to the fetches, the site store and the connection. The check mark on the
 * menu item is the live auto-check setting, while the online flag and the interval are kept in the
 * form's AppState.
 */
#include "events/ui/EventHandlers.h"

#include "app/AppSettings.h"
#include "app/AppState.h"
#include "app/ui/DialogPlacement.h"
#include "app/ui/TMainForm.h"
#include "controllers/LoggerControllerFetch.h"
#include "events/AutoCheck.h"
#include "events/EventLog.h"
#include "events/EventRetriever.h"
#include "events/MaintenanceCommands.h"
#include "events/ui/TGetEventsForm.h"
#include "events/ui/TSetAutoCheckTime.h"
#include "link/LoggerConnection.h"
#include "link/LoggerLink.h"
#include "site/LoggerUserFetch.h"
#include "site/SiteStore.h"

#include <QAction>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>

namespace kvr {

EventHandlers::EventHandlers(TMainForm &form, AppSettings &settings, EventLog &eventLog, SiteStore &store,
                             LoggerLink &link, LoggerConnection &connection)
    : QObject(&form), form_(form), settings_(settings), eventLog_(eventLog), store_(store), link_(link),
      connection_(connection)
{
    MainContext &ctx = form.context();
    const MaintenanceWords words = settings.maintenanceWords();
    words_ = TriggerWordMatcher(words.GetEvents, words.ClearBuffer);
    userFetch_ = std::make_unique<LoggerUserFetch>(link, form, ctx.messages, ctx.site);
    controllerFetch_ = std::make_unique<LoggerControllerFetch>(link, ctx.site);
    // The order of these three is fixed: the retriever is handed the decoder, and the tick object
    // is handed the retriever. The members are declared in the same order, so they are destroyed
    // in reverse and each user goes before what it uses.
    decoder_ = std::make_unique<EventDecoder>(ctx.site, *this);
    retriever_ = std::make_unique<EventRetriever>(link, form, *decoder_,
                                                  [this](const EventStruct &e) { eventLog_.LogEvent(e); });
    tick_ = std::make_unique<EventsTimerTick>(ctx.state, form, *this, link, *retriever_);

    connect(form.GetNewEventsMenuItem, &QAction::triggered, this, [this] { GetNewEventsMenuItemClick(); });
    connect(form.GetNewEventsButton, &QToolButton::clicked, this, [this] { GetNewEventsMenuItemClick(); });
    connect(form.AutoCheckNewEventsMenuItem, &QAction::triggered, this,
            [this] { AutoCheckNewEventsMenuItemClick(); });
    connect(form.SetAutoCheckTimeMenuItem, &QAction::triggered, this,
            [this] { SetAutoCheckTimeMenuItemClick(); });
    connect(form.GetEventsTimer, &QTimer::timeout, this, [this] { GetEventsTimerTimer(); });
}

// Defined here because unique_ptr needs complete types to delete, and the header only
// forward-declares the fetches and the retriever.
EventHandlers::~EventHandlers() = default;

void EventHandlers::GetNewEventsMenuItemClick()
{
    retriever_->GetNewEvents(false);
}

// Derives the dependent items from the check mark, the online flag and the interval, so it must
// run again after a change to one of them. The menu item and the button for getting events share
// one flag and stay in step.
void EventHandlers::applyAutoCheckMenus()
{
    const AppState &s = form_.context().state;
    const AutoCheckMenuState m =
        AutoCheck::menuState(form_.AutoCheckNewEventsMenuItem->isChecked(), s.Online);
    form_.SetAutoCheckTimeMenuItem->setEnabled(m.setTimeEnabled);
    form_.GetNewEventsMenuItem->setEnabled(m.getNewEventsEnabled);
    form_.GetNewEventsButton->setEnabled(m.getNewEventsEnabled);
    form_.SetAutoCheckTimeMenuItem->setText(AutoCheck::menuCaption(s.AutoCheckTime));
}

void EventHandlers::AutoCheckNewEventsMenuItemClick()
{
    // The menu has already flipped the check mark.
    const bool was = !form_.AutoCheckNewEventsMenuItem->isChecked();
    const AutoCheckMenuState m = AutoCheck::toggle(was, form_.context().state.Online, form_.context().state);
    // toggle gets the state from before the click and has the last word, so its answer is written
    // back over the flip the menu made. setChecked does not emit triggered, so this handler is not
    // entered again.
    form_.AutoCheckNewEventsMenuItem->setChecked(m.autoCheck);
    applyAutoCheckMenus();
    settings_.writeAutoCheck(m.autoCheck);
}

void EventHandlers::SetAutoCheckTimeMenuItemClick()
{
    AppState &s = form_.context().state;
    TSetAutoCheckTime dialog(&form_);
    dialog.setSeconds(s.AutoCheckTime);
    centreOverOwner(&dialog, &form_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Stored before the menus are refreshed, because the caption is built from AutoCheckTime.
    s.AutoCheckTime = dialog.seconds();
    applyAutoCheckMenus();
    settings_.writeAutoCheckTime();
}

void EventHandlers::GetEventsTimerTimer()
{
    // The check mark is read afresh on each timeout, so the tick object gets the current setting
    // and needs no copy of its own.
    tick_->onTick(form_.AutoCheckNewEventsMenuItem->isChecked());
}

// Passes one key at a time to the matcher, so a word builds up over several calls. Returns true
// only when this key completed a word and its command was run.
bool EventHandlers::FormKeyDown(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const TriggerWordMatcher::Result hit =
        words_.feed(event->key(), mods.testFlag(Qt::ShiftModifier), mods.testFlag(Qt::ControlModifier),
                    mods.testFlag(Qt::AltModifier));
    if (!hit.getEvents && !hit.clearBuffer)
        return false;
    MainContext &ctx = form_.context();
    MaintenanceCommands commands(link_, ctx.messages, form_, ctx.state,
                                 [this](bool on) { connection_.setLoggerOnline(on); });
    // The two hits are tested separately: a key that completed both words would run both commands,
    // this one first. The prompt is passed as a callable, which leaves it to getEventsFrom when to
    // ask.
    if (hit.getEvents)
        commands.getEventsFrom([this] { return TGetEventsForm::ask(&form_); });
    if (hit.clearBuffer)
        commands.clearEventBuffer();
    return true;
}

// ---- SiteSync ----------------------------------------------------------

void EventHandlers::fetchLoggerUser(int slot, bool takeName, bool takeCode)
{
    userFetch_->FetchLoggerUser(slot, takeName, takeCode);
}

bool EventHandlers::fetchLoggerController(int slot)
{
    return !controllerFetch_->FetchLoggerController(slot); // the fetch reports "failed"
}

void EventHandlers::saveSiteData()
{
    store_.SaveSiteData();
}

// ---- TickConnection ----------------------------------------------------

bool EventHandlers::refreshPortList()
{
    return connection_.refreshPortList();
}

bool EventHandlers::isOnline() const
{
    return connection_.isOnline();
}

bool EventHandlers::isPortOpen() const
{
    return connection_.isPortOpen();
}

void EventHandlers::checkForKVR1()
{
    connection_.checkForKVR1();
}

bool EventHandlers::pingLogger()
{
    return connection_.pingLogger();
}

void EventHandlers::setLoggerOnline(bool online)
{
    connection_.setLoggerOnline(online);
}

} // namespace kvr
