#pragma once
#include "reports/Attendance.h"
#include "reports/ReportAccess.h"
#include "reports/ReportTable.h"

#include <QDateTime>
#include <QLocale>

#include <vector>

namespace kvr {

// The two reports as tables: dates and times written as the event lists
// write them.
class ReportTables {
public:
    static inline const QString OnSiteJobTitle = QStringLiteral("KVR On Site Now");
    static inline const QString AttendanceJobTitle = QStringLiteral("KVR Attendance");
    static inline const QString SingleAccessNote = QStringLiteral("single access");

    // `asOf`: the local date and time the list was made.
    static ReportTable onSiteNow(const std::vector<ReportAccess> &onSite, const QDateTime &asOf,
                                 const QLocale &locale = QLocale::system());
    // One row per user and day, each user's days followed by the user's total.
    static ReportTable attendance(const Attendance::Result &result, QDate first, QDate last,
                                  const QLocale &locale = QLocale::system());

    // The shown date and time of an access, as in the event lists.
    static QString momentText(qint64 wallSecs);
    static QString timeText(qint64 wallSecs);
    static QString countText(size_t count);
};

} // namespace kvr
