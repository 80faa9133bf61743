#pragma once
#include "history/EventFilter.h"
#include "history/EventSearch.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class QWidget;

namespace kvr {

struct AppState;
struct SiteData;
class AppSettings;
class Clock;
class FileDialogs;
class FoundEventsModel;
class MainShell;
class MessageService;
class TEventsListForm;

// "All Events" and "Selected Events": the filter dialog, the search over the
// log files with its splash, and the events window with Save, Export CSV and
// printing.
class SearchHandlers : public QObject {
    Q_OBJECT
public:
    struct Context {
        QWidget *owner = nullptr; // the main window: dialogs are centred over it
        MainShell &shell;
        AppState &state;
        const SiteData &site;
        AppSettings *settings = nullptr; // null in tests that keep no settings file
        MessageService &messages;
        FileDialogs &dialogs;
        const Clock &clock;
    };

    explicit SearchHandlers(Context context, QObject *parent = nullptr);

    void AllEventsMenuItemClick();
    void SelectedEventsMenuItemClick();

    // The filter dialog in the given mode, then the search and the window.
    void DisplayEvents(EventFilter::Mode mode);

    // Scans the files with the splash shown and the events timer off;
    // nothing when the operator stops it.
    std::optional<FoundEvents> SearchEvents(const SearchRequest &request);

    // All events of a period, straight into the events window (the events
    // the collector filed while no window was open).
    void ShowPeriod(const QDateTime &from, const QDateTime &to);

    // The events window over the found rows, modal, until it closes.
    void ShowEventsWindow(FoundEvents events);

    // Printing of the events window, supplied by the printing code: it gets
    // the window (owner of its dialogs) and the rows in window order; the
    // period as entered is in AppState::SearchFrom and SearchTo while the
    // window is open.
    using PrintHook = std::function<void(TEventsListForm &window, const FoundEventsModel &rows)>;
    void setPrintEventsHook(PrintHook hook) { m_printEvents = std::move(hook); }
    void setPrinterSetupHook(std::function<void(QWidget *window)> hook) { m_printerSetup = std::move(hook); }

    // Tests look at the window while it is shown.
    std::function<void(TEventsListForm &)> onWindowShown;

private:
    Context m_ctx;
    PrintHook m_printEvents;
    std::function<void(QWidget *)> m_printerSetup;
};

} // namespace kvr
