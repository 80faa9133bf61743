/*
 * Takes a report from its menu click to an open window: it reads the door roles, searches the log
 * files, turns what was found into a ReportTable and hands that to the window. On Site Now
 * searches once before its window opens and then follows the live list, while Attendance searches
 * when Show is clicked. Both windows are modal locals, so the lambdas may hold references to the
 * variables of the handler until exec() returns.
 */
#include "reports/ui/ReportsHandlers.h"

#include "common/AppSettings.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "common/MessageService.h"
#include "common/ui/DialogPlacement.h"
#include "events/EventListModel.h"
#include "printing/ui/ListPrinting.h"
#include "reports/Attendance.h"
#include "reports/DoorRoles.h"
#include "reports/OnSiteNow.h"
#include "reports/ReportAccesses.h"
#include "reports/ReportExport.h"
#include "reports/ReportPrintout.h"
#include "reports/ReportTables.h"
#include "reports/ui/TAttendanceForm.h"
#include "reports/ui/TDoorRolesForm.h"
#include "reports/ui/TOnSiteNowForm.h"

#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

// How often an open On Site Now looks whether midnight has passed.
constexpr int DayCheckMs = 30 * 1000;

// Singular and plural are chosen for the two counts separately: 1 and 3 give "1 user, 3 days", 0
// and 0 give "0 users, 0 days".
QString statusText(size_t users, size_t userDays)
{
    const QString u = users == 1 ? u"1 user"_s : QString::number(users) + u" users"_s;
    return u + u", "_s + (userDays == 1 ? u"1 day"_s : QString::number(userDays) + u" days"_s);
}

} // namespace

ReportsHandlers::ReportsHandlers(Context context, Search search, QObject *parent)
    : QObject(parent), m_ctx(context), m_search(std::move(search))
{
}

std::optional<FoundEvents> ReportsHandlers::search(const SearchRequest &request)
{
    // A search passed to the constructor replaces the plain run completely. With either one, an
    // empty result makes the reports return without showing anything new.
    if (m_search)
        return m_search(request);
    SearchOutcome outcome = EventSearch::run(request);
    return std::move(outcome.events);
}

void ReportsHandlers::DoorRolesMenuItemClick()
{
    (void)editDoorRoles(m_ctx.owner);
}

bool ReportsHandlers::editDoorRoles(QWidget *owner)
{
    TDoorRolesForm dialog(m_ctx.site, DoorRoles::read(m_ctx.settings), owner);
    centreOverOwner(&dialog, owner);
    // The zero timer fires once exec() below runs its event loop, so the callback gets a window
    // that is already up. With the dialog as context, it cannot fire after the dialog is gone.
    if (onWindowShown)
        QTimer::singleShot(0, &dialog, [this, &dialog] { onWindowShown(dialog); });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Only OK reaches this write, so Cancel leaves the stored roles as they were.
    dialog.roles().write(m_ctx.settings);
    return true;
}

void ReportsHandlers::printReport(QWidget *window, const ReportTable &table, const QString &jobTitle)
{
    ListPrinting printing(m_ctx.state, m_ctx.settings, m_ctx.messages, m_ctx.printer());
    if (runPrintDialog)
        printing.runDialog = runPrintDialog;
    if (printing.askOptions(window, u"Print Report"_s, false))
        (void)printing.printList(window, jobTitle, ReportPrintout::build(table));
    // Runs after a cancelled print too, so the report window comes back to the front either way.
    if (window)
        window->activateWindow();
}

void ReportsHandlers::OnSiteNowMenuItemClick()
{
    const DoorRoles roles = DoorRoles::read(m_ctx.settings);
    const QTimeZone zone = m_ctx.clock.zone();
    const int dst = m_ctx.state.LoggerDstOffset;
    // Days begin and end in the clock's zone; the report day and the checks for midnight both go
    // through this.
    const auto localNow = [this, zone] { return m_ctx.clock.now().toTimeZone(zone); };

    OnSiteNow report(roles, localNow().date());
    // Without a marked door the search is skipped; the window still opens, and its status line
    // says what has to be set up.
    if (roles.anyMarked()) {
        const QDate today = report.day();
        std::optional<FoundEvents> found = search(ReportAccesses::request(
            m_ctx.state.AppDir + u"logs/"_s, today, today, roles.markedDoors(), zone, dst));
        if (!found)
            return;
        report.add(ReportAccesses::fromFound(*found));
    }

    TOnSiteNowForm window(m_ctx.state, m_ctx.owner);
    // Reads the time once, so the day check and the table agree even when midnight falls during
    // the refresh.
    const auto refresh = [&] {
        // A new day starts with nobody on site.
        const QDateTime now = localNow();
        if (now.date() != report.day())
            report = OnSiteNow(roles, now.date());
        const ReportTable table = ReportTables::onSiteNow(report.onSite(), now);
        const QString status =
            roles.anyMarked() ? ReportTables::countText(table.rows.size())
                              : u"No door is marked entry or exit: mark them in Settings > Door Roles."_s;
        window.showTable(table, status);
    };
    refresh();
    if (m_ctx.live) {
        // New events reach the live list as they are filed; only they can
        // change the list while it is open.
        connect(m_ctx.live, &QAbstractItemModel::rowsInserted, &window,
                [&, zone, dst](const QModelIndex &, int first, int last) {
                    const QDateTime now = localNow();
                    // The day must turn before the new rows are added. Otherwise an event at
                    // 00:00:05 could go into yesterday's report, and refresh() would then throw
                    // that report away together with the event.
                    if (now.date() != report.day())
                        report = OnSiteNow(roles, now.date());
                    // last is included, as rowsInserted gives a closed range: 4 to 6 adds three
                    // events.
                    for (int row = first; row <= last; ++row)
                        report.add(ReportAccesses::fromEvent(m_ctx.live->eventAt(row), zone, dst));
                    refresh();
                });
    }
    QTimer dayCheck;
    dayCheck.setInterval(DayCheckMs);
    connect(&dayCheck, &QTimer::timeout, &window, [&] {
        // Covers a midnight without new events: yesterday's people leave the list about 30 seconds
        // late at worst, while the window is idle.
        if (localNow().date() != report.day())
            refresh();
    });
    dayCheck.start();

    ReportExport exporter(m_ctx.state, &m_ctx.settings, m_ctx.messages, m_ctx.dialogs);
    connect(window.PrintButton, &QPushButton::clicked, &window, [&] {
        refresh();
        printReport(&window, window.table(), ReportTables::OnSiteJobTitle);
        window.ReportView->setFocus();
    });
    connect(window.ExportButton, &QPushButton::clicked, &window, [&] {
        refresh();
        (void)exporter.save(window.table(), u"Export On Site Now"_s);
        window.activateWindow();
        window.ReportView->setFocus();
    });
    centreOverOwner(&window, m_ctx.owner);
    if (onWindowShown)
        QTimer::singleShot(0, &window, [this, &window] { onWindowShown(window); });
    window.exec();
}

void ReportsHandlers::runAttendance(TAttendanceForm &window)
{
    const QDate first = window.firstDay();
    const QDate last = window.lastDay();
    if (last < first) {
        m_ctx.messages.error(u"Error"_s, u"End Date is before Start Date"_s);
        window.StartDatePicker->setFocus();
        return;
    }
    Attendance::Options options;
    options.first = first;
    options.last = last;
    options.names = window.chosenNames();
    // chosenNames() is empty for All users as well, so a list without ticks has to stop here;
    // further on it could not be told from a report on everyone.
    if (window.ChosenUsersRadio->isChecked() && options.names.isEmpty()) {
        m_ctx.messages.error(u"Error"_s, u"No user is ticked in the list."_s);
        window.UsersList->setFocus();
        return;
    }
    std::array<bool, 16> doors{};
    doors.fill(true);
    // The marked doors narrow both the search and the calculation; otherwise the 16 flags stay
    // true.
    if (window.markedDoorsOnly()) {
        const DoorRoles roles = DoorRoles::read(m_ctx.settings);
        options.markedDoorsOnly = roles;
        doors = roles.markedDoors();
    }
    std::optional<FoundEvents> found =
        search(ReportAccesses::request(m_ctx.state.AppDir + u"logs/"_s, first, last, doors,
                                       m_ctx.clock.zone(), m_ctx.state.LoggerDstOffset));
    // A stopped search leaves the rows of the previous Show in the window.
    if (!found)
        return;
    const Attendance::Result result = Attendance::compute(ReportAccesses::fromFound(*found), options);
    const ReportTable table = ReportTables::attendance(result, first, last);
    window.showTable(table, statusText(result.totals.size(), result.days.size()));
    window.activateWindow();
    window.ReportView->setFocus();
}

void ReportsHandlers::AttendanceMenuItemClick()
{
    const DoorRoles roles = DoorRoles::read(m_ctx.settings);
    const QDate today = m_ctx.clock.now().toTimeZone(m_ctx.clock.zone()).date();
    TAttendanceForm window(m_ctx.state, m_ctx.site, roles.anyMarked(), today, m_ctx.owner);
    ReportExport exporter(m_ctx.state, &m_ctx.settings, m_ctx.messages, m_ctx.dialogs);
    connect(window.ShowButton, &QPushButton::clicked, &window, [&] { runAttendance(window); });
    connect(window.PrintButton, &QPushButton::clicked, &window, [&] {
        // Prints the rows of the last Show as they stand, even if the dates or users were changed
        // since.
        printReport(&window, window.table(), ReportTables::AttendanceJobTitle);
        window.ReportView->setFocus();
    });
    connect(window.ExportButton, &QPushButton::clicked, &window, [&] {
        (void)exporter.save(window.table(), u"Export Attendance"_s);
        window.activateWindow();
        window.ReportView->setFocus();
    });
    centreOverOwner(&window, m_ctx.owner);
    if (onWindowShown)
        QTimer::singleShot(0, &window, [this, &window] { onWindowShown(window); });
    window.exec();
}

} // namespace kvr
