#pragma once
#include "history/EventSearch.h"
#include "reports/ReportTable.h"

#include <QObject>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

namespace kvr {

struct AppState;
struct SiteData;
class AppSettings;
class Clock;
class EventListModel;
class FileDialogs;
class MessageService;
class PrintTarget;
class TAttendanceForm;
class TOnSiteNowForm;
class TPrintListForm;

// Settings > Door Roles (also from the controllers window) and Events >
// Reports: On Site Now and Attendance, each read from the log files with
// the search, printed through the printed lists and exported as CSV.
class ReportsHandlers : public QObject {
    Q_OBJECT
public:
    struct Context {
        QWidget *owner = nullptr; // the main window: dialogs are centred over it
        AppState &state;
        const SiteData &site;
        AppSettings &settings;
        MessageService &messages;
        FileDialogs &dialogs;
        const Clock &clock;
        // The printer every printed list uses, made when first asked for.
        std::function<PrintTarget &()> printer;
        // The live list: On Site Now takes the new events from it while open.
        const EventListModel *live = nullptr;
    };
    // Runs a search over the log files; nothing when the operator stopped
    // it. The program's shows the search's splash and keeps the events timer
    // off meanwhile; without one, EventSearch::run is used as it is.
    using Search = std::function<std::optional<FoundEvents>(const SearchRequest &)>;

    ReportsHandlers(Context context, Search search = {}, QObject *parent = nullptr);

    void DoorRolesMenuItemClick();
    // The door roles window over `owner`; true when roles were stored.
    bool editDoorRoles(QWidget *owner);
    void OnSiteNowMenuItemClick();
    void AttendanceMenuItemClick();

    // The report's page after the print options (caption "Print Report").
    void printReport(QWidget *window, const ReportTable &table, const QString &jobTitle);

    // Tests answer the print options and look at the windows while shown.
    std::function<bool(TPrintListForm &)> runPrintDialog;
    std::function<void(QDialog &)> onWindowShown;

private:
    std::optional<FoundEvents> search(const SearchRequest &request);
    void runAttendance(TAttendanceForm &window);

    Context m_ctx;
    Search m_search;
};

} // namespace kvr
