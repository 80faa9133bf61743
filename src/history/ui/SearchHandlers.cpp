/*
 * Runs an event search from the menu or for a given period and shows what it finds.
 * DisplayEvents() asks for the period and filter in a dialog, ShowPeriod() gets the period from
 * its caller; both build a SearchRequest and pass it to SearchEvents(), which reads the files
 * behind a splash that can stop it. The found events are then moved into ShowEventsWindow(), which
 * stays there until its window is closed. The application state carries the last period and
 * choices between searches.
 */
#include "history/ui/SearchHandlers.h"

#include "common/AppSettings.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "common/MainShell.h"
#include "common/MessageService.h"
#include "common/ui/DialogPlacement.h"
#include "history/EventListSave.h"
#include "history/FoundEventsModel.h"
#include "history/ui/TDisplayEventsForm.h"
#include "history/ui/TEventsListForm.h"
#include "history/ui/TSearchingForm.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

// The splash is brought up to date (and the window repainted) this often
// while files are read.
constexpr qint64 PumpEveryMs = 40;

} // namespace

SearchHandlers::SearchHandlers(Context context, QObject *parent) : QObject(parent), m_ctx(context)
{
}

void SearchHandlers::AllEventsMenuItemClick()
{
    DisplayEvents(EventFilter::Mode::All);
}

void SearchHandlers::SelectedEventsMenuItemClick()
{
    DisplayEvents(EventFilter::Mode::Selected);
}

void SearchHandlers::DisplayEvents(EventFilter::Mode mode)
{
    AppState &s = m_ctx.state;
    TDisplayEventsForm dialog(mode, s, m_ctx.site, m_ctx.messages, m_ctx.owner);
    if (dialog.exec() != QDialog::Accepted)
        return;

    SearchRequest request;
    request.folder = s.AppDir + u"logs/"_s;
    request.from = dialog.from();
    request.to = dialog.to();
    request.filter = dialog.filter();
    request.zone = m_ctx.clock.zone();
    request.dstOffsetMinutes = s.LoggerDstOffset;
    // Empty only when the search was stopped. A search that finds nothing still returns a value,
    // and the window opens without rows.
    std::optional<FoundEvents> found = SearchEvents(request);

    // The period and the choices are remembered for the next search of this
    // run, also when the search was stopped.
    s.SearchFrom = request.from;
    s.SearchTo = request.to;
    // A search for all events leaves the remembered categories and name as they were.
    if (mode == EventFilter::Mode::Selected) {
        s.EventFilterKinds = dialog.categories();
        s.EventFilterName = dialog.Name->text();
    }
    if (found)
        ShowEventsWindow(std::move(*found));
}

// Searches without asking. The period is remembered as after the dialog, but the remembered
// categories and name are left alone.
void SearchHandlers::ShowPeriod(const QDateTime &from, const QDateTime &to)
{
    AppState &s = m_ctx.state;
    SearchRequest request;
    request.folder = s.AppDir + u"logs/"_s;
    request.from = from;
    request.to = to;
    // Everything filed in the period, at every door: a default filter
    // passes no door, and only the door-less events would show.
    request.filter.doors.fill(true);
    request.zone = m_ctx.clock.zone();
    request.dstOffsetMinutes = s.LoggerDstOffset;
    std::optional<FoundEvents> found = SearchEvents(request);
    s.SearchFrom = request.from;
    s.SearchTo = request.to;
    if (found)
        ShowEventsWindow(std::move(*found));
}

std::optional<FoundEvents> SearchHandlers::SearchEvents(const SearchRequest &request)
{
    // No fetch may append to the files while they are read, and the window
    // stays responsive only to the splash.
    const bool timerWasOn = m_ctx.shell.eventsTimerEnabled();
    m_ctx.shell.setEventsTimerEnabled(false);
    // If a caller already shows the hourglass, it is neither begun nor ended here, so the caller's
    // busy state lasts beyond this search.
    const bool outerBusy = m_ctx.shell.hourglassShown();
    if (!outerBusy)
        m_ctx.shell.beginBusy();

    TSearchingForm splash(m_ctx.owner);
    splash.setWindowModality(Qt::ApplicationModal);
    centreOverOwner(&splash, m_ctx.owner);
    splash.show();
    m_ctx.shell.processEvents();

    QElapsedTimer sincePump;
    sincePump.start();
    SearchOutcome outcome = EventSearch::run(request, [&](int done, int total) {
        // The last step is drawn even within the 40 ms, so the splash reaches its total.
        // Processing events is also what lets a click reach the splash; cancelled() is then passed
        // back as false, which tells the search to stop.
        if (sincePump.elapsed() >= PumpEveryMs || done == total) {
            splash.setProgress(done, total);
            m_ctx.shell.processEvents();
            sincePump.restart();
        }
        return !splash.cancelled();
    });

    splash.hide();
    if (!outerBusy)
        m_ctx.shell.endBusy(true);
    // Put back as it was found: a timer that was off before the search stays off.
    m_ctx.shell.setEventsTimerEnabled(timerWasOn);
    if (outcome.cancelled)
        return std::nullopt;
    // A member of a local is not moved on return by itself; without std::move all the rows would
    // be copied.
    return std::move(outcome.events);
}

void SearchHandlers::ShowEventsWindow(FoundEvents events)
{
    AppState &s = m_ctx.state;
    // The model takes over the rows and is declared before the window, so it outlives the window
    // that shows it. The handlers below capture these locals by reference, which holds because
    // exec() returns only when the window is done.
    FoundEventsModel model(s, std::move(events));
    TEventsListForm window(s, model, m_ctx.owner);
    if (m_ctx.owner) {
        // Centred at its remembered size (the placement helper would shrink
        // it to its hint first).
        const QRect main = m_ctx.owner->window()->frameGeometry();
        // A window wider or higher than the main one could start off the screen: with main.left()
        // 100, widths 800 and 1200 give 100 - 200 = -100, which becomes 0.
        window.move(qMax(0, main.left() + (main.width() - window.width()) / 2),
                    qMax(0, main.top() + (main.height() - window.height()) / 2));
    }

    EventListSave saver(s, m_ctx.settings, m_ctx.messages, m_ctx.dialogs);
    connect(window.SaveMenuItem, &QAction::triggered, &window, [&] {
        (void)saver.save(model, EventListSave::Format::Text);
        window.activateWindow();
        window.EventsListView->setFocus();
    });
    connect(window.ExportCsvMenuItem, &QAction::triggered, &window, [&] {
        (void)saver.save(model, EventListSave::Format::Csv);
        window.activateWindow();
        window.EventsListView->setFocus();
    });
    connect(window.PrintEventsMenuItem, &QAction::triggered, &window, [&] {
        if (m_printEvents)
            m_printEvents(window, model);
        window.EventsListView->setFocus();
    });
    connect(window.PrinterSetupMenuItem, &QAction::triggered, &window, [&] {
        if (m_printerSetup)
            m_printerSetup(&window);
        window.EventsListView->setFocus();
    });
    // Without a print or setup function its menu item is hidden, and the handlers above check
    // again before calling.
    window.PrintEventsMenuItem->setVisible(bool(m_printEvents));
    window.PrinterSetupMenuItem->setVisible(bool(m_printerSetup));

    // Queued before exec(), which blocks: the call runs from the window's own event loop, and is
    // dropped if the window is gone by then.
    if (onWindowShown)
        QTimer::singleShot(0, &window, [this, &window] { onWindowShown(window); });
    window.exec();
}

} // namespace kvr
