#pragma once
#include "reports/DoorRoles.h"
#include "reports/ReportAccess.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace kvr {

// First in and last out per user and day, for timesheets. A day is the
// local date the events are shown with; the span between the first and the
// last access is real time, so on the day the clocks change an hour more or
// less lies between the two times shown than the span says. A day with a
// single access has it as both first and last, a span of 0, and is marked.
class Attendance {
public:
    struct Options {
        QDate first;
        QDate last;
        // Only accesses through doors marked entry or exit count (else all
        // doors).
        std::optional<DoorRoles> markedDoorsOnly;
        // The names to report (as the events show them); empty: everyone.
        QSet<QString> names;
    };

    struct Day {
        QString name;
        QDate date;
        ReportAccess first;
        ReportAccess last;
        qint64 spanSecs = 0;
        bool single = false;
    };

    struct Total {
        QString name;
        int days = 0;
        int singleDays = 0;
        qint64 spanSecs = 0;
    };

    struct Result {
        std::vector<Day> days;     // by name (without regard to case), then date
        std::vector<Total> totals; // one per name, in the same order
    };

    static Result compute(const std::vector<ReportAccess> &accesses, const Options &options);

    // "h:mm", hours beyond 24 as they are ("163:05").
    static QString spanText(qint64 secs);
    // Hours with two decimals, for payroll sheets ("8.25").
    static QString hoursText(qint64 secs);
};

} // namespace kvr
