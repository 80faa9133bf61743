/*
 * Lays out the computed reports as titled tables of finished texts, ready for showing, saving or
 * printing. The on-site list becomes one row per access, in the order given. Attendance walks the
 * days and totals side by side, so it relies on both coming in the same name order. Times are read
 * from wall seconds, while spans come from the seconds already computed.
 */
#include "reports/ReportTables.h"

#include "events/EventListModel.h"

#include <QHash>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

QDateTime wallOf(qint64 wallSecs)
{
    // Wall seconds are counted as if UTC: read back the same way, they give
    // the date and time shown.
    return QDateTime::fromSecsSinceEpoch(wallSecs, QTimeZone::utc());
}

QString shortMoment(const QDateTime &m, const QLocale &locale)
{
    return locale.toString(m.date(), QLocale::ShortFormat) + u' ' + m.time().toString(u"HH:mm"_s);
}

} // namespace

QString ReportTables::momentText(qint64 wallSecs)
{
    return EventListModel::dateTimeText(wallOf(wallSecs));
}

QString ReportTables::timeText(qint64 wallSecs)
{
    // Made by hand: an attendance report writes hundreds of thousands.
    constexpr qint64 SecsPerDay = 24 * 60 * 60;
    // The second modulo brings times before 1970 into range: -1 gives 86399, shown as 23:59:59.
    const qint64 s = (wallSecs % SecsPerDay + SecsPerDay) % SecsPerDay;
    const auto digit = [](qint64 v) { return QChar(u'0' + int(v)); };
    // Each digit is cut out of the seconds of the day: 45296 gives 1 and 2 hours, 3 and 4 minutes,
    // 5 and 6 seconds, so 12:34:56.
    const QChar text[8] = {digit(s / 36000),   digit(s / 3600 % 10), u':',
                           digit(s / 600 % 6), digit(s / 60 % 10),   u':',
                           digit(s % 60 / 10), digit(s % 10)};
    return QString(text, 8);
}

QString ReportTables::countText(size_t count)
{
    return count == 1 ? u"1 person on site"_s : QString::number(count) + u" people on site"_s;
}

ReportTable ReportTables::onSiteNow(const std::vector<ReportAccess> &onSite, const QDateTime &asOf,
                                    const QLocale &locale)
{
    ReportTable table;
    table.title = OnSiteJobTitle + u" - "_s + shortMoment(asOf, locale) + u" - "_s + countText(onSite.size());
    table.headings = {u"Name"_s, u"Since"_s, u"Door"_s, u"Controller"_s};
    // Controllers are counted from 0 inside and shown from 1.
    for (const ReportAccess &a : onSite)
        table.rows.append({a.name, momentText(a.wallSecs), a.doorText, QString::number(a.controller + 1)});
    return table;
}

ReportTable ReportTables::attendance(const Attendance::Result &result, QDate first, QDate last,
                                     const QLocale &locale)
{
    ReportTable table;
    table.title = AttendanceJobTitle + u" from "_s + locale.toString(first, QLocale::ShortFormat) +
                  u" to "_s + locale.toString(last, QLocale::ShortFormat);
    table.headings = {u"Name"_s,      u"Date"_s, u"First"_s, u"First Door"_s, u"Last"_s,
                      u"Last Door"_s, u"Span"_s, u"Hours"_s, u"Note"_s};
    // Runs once through all days and is not reset per user: each total picks up where the one
    // before it stopped. Days of one name must therefore stand together.
    size_t day = 0;
    for (const Attendance::Total &total : result.totals) {
        for (; day < result.days.size() && result.days[day].name == total.name; ++day) {
            const Attendance::Day &d = result.days[day];
            table.rows.append({d.name, locale.toString(d.date, QLocale::ShortFormat),
                               timeText(d.first.wallSecs), d.first.doorText, timeText(d.last.wallSecs),
                               d.last.doorText, Attendance::spanText(d.spanSecs),
                               Attendance::hoursText(d.spanSecs), d.single ? SingleAccessNote : QString()});
        }
        // Three days, one of them with a single access, read "3 days, 1 with a single access".
        QString note = total.days == 1 ? u"1 day"_s : QString::number(total.days) + u" days"_s;
        if (total.singleDays > 0)
            note += u", "_s + QString::number(total.singleDays) + u" with a single access"_s;
        // The four empty cells stand under the first and last times and doors, so the sums fall
        // under Span and Hours. They are made from the summed seconds, not from the texts above:
        // two days of 90 seconds show 0:01 each but total 0:03.
        table.rows.append({total.name, u"Total"_s, QString(), QString(), QString(), QString(),
                           Attendance::spanText(total.spanSecs), Attendance::hoursText(total.spanSecs),
                           note});
    }
    return table;
}

} // namespace kvr
