#include "reports/Attendance.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>

#include <algorithm>
#include <map>

namespace kvr {

namespace {

QDate dateOf(qint64 wallSecs)
{
    return QDateTime::fromSecsSinceEpoch(wallSecs, QTimeZone::utc()).date();
}

bool nameLess(const QString &a, const QString &b)
{
    const int byName = a.compare(b, Qt::CaseInsensitive);
    return byName != 0 ? byName < 0 : a.compare(b) < 0;
}

} // namespace

Attendance::Result Attendance::compute(const std::vector<ReportAccess> &accesses, const Options &options)
{
    // name -> date -> the day's accesses so far
    QHash<QString, std::map<QDate, Day>> byName;
    for (const ReportAccess &a : accesses) {
        if (options.markedDoorsOnly &&
            options.markedDoorsOnly->role(a.controller, a.door) == DoorRole::Neither)
            continue;
        if (!options.names.isEmpty() && !options.names.contains(a.name))
            continue;
        const QDate date = dateOf(a.wallSecs);
        if (date < options.first || date > options.last)
            continue;
        std::map<QDate, Day> &days = byName[a.name];
        auto it = days.find(date);
        if (it == days.end()) {
            days.emplace(date, Day{a.name, date, a, a, 0, true});
            continue;
        }
        Day &day = it->second;
        if (a.moment < day.first.moment)
            day.first = a;
        // The same second again is still a second access that day.
        if (a.moment >= day.last.moment)
            day.last = a;
        day.single = false;
    }

    QStringList names = byName.keys();
    std::sort(names.begin(), names.end(), nameLess);
    Result result;
    for (const QString &name : names) {
        Total total{name, 0, 0, 0};
        for (auto &[date, day] : byName[name]) {
            day.spanSecs = day.last.moment - day.first.moment;
            ++total.days;
            total.singleDays += day.single ? 1 : 0;
            total.spanSecs += day.spanSecs;
            result.days.push_back(day);
        }
        result.totals.push_back(total);
    }
    return result;
}

QString Attendance::spanText(qint64 secs)
{
    const qint64 minutes = secs / 60;
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString Attendance::hoursText(qint64 secs)
{
    // Whole minutes, as the span shows them, so both columns agree.
    const qint64 minutes = secs / 60;
    return QString::number(double(minutes) / 60.0, 'f', 2);
}

} // namespace kvr
