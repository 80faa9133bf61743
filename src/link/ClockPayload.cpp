#include "link/ClockPayload.h"

#include "common/LoggerTime.h"

#include <QList>

namespace kvr {

namespace {

constexpr uint8_t ClockCode = 0x10;

// The wall-clock date and time just before the switch, as a rule states it
// (02:00 standard time for the start, 03:00 summer time for the end in
// central Europe).
QDateTime wallBefore(const QTimeZone &zone, const QDateTime &atUtc)
{
    return atUtc.toOffsetFromUtc(zone.offsetFromUtc(atUtc.addSecs(-1)));
}

bool inLastWeek(const QDate &date)
{
    return date.day() + 7 > date.daysInMonth();
}

// The years whose switches decide whether a rule names the last week of its
// month: enough for the weekdays to fall on every date of a week.
constexpr int YearsLooked = 12;

struct Switches {
    QList<QDate> starts; // one a year at most, the year's first
    QList<QDate> ends;
};

Switches switchesFrom(const QTimeZone &zone, int year)
{
    Switches found;
    const auto transitions = zone.transitions(QDateTime(QDate(year, 1, 1), QTime(0, 0), zone),
                                              QDateTime(QDate(year + YearsLooked, 1, 1), QTime(0, 0), zone));
    int startYear = 0;
    int endYear = 0;
    for (const QTimeZone::OffsetData &t : transitions) {
        const QDate date = wallBefore(zone, t.atUtc).date();
        if (t.daylightTimeOffset > 0) {
            if (date.year() != startYear)
                found.starts.append(date);
            startYear = date.year();
        } else if (zone.isDaylightTime(t.atUtc.addSecs(-1))) {
            if (date.year() != endYear)
                found.ends.append(date);
            endYear = date.year();
        }
    }
    return found;
}

// The rule of this year's switch `first`. Its week is "last" (5) only when
// the switch falls in the last week of its month in every year looked at
// that keeps the same month and weekday: a "4th Sunday" rule coincides with
// the last Sunday in some years and must not be sent as "last Sunday".
SwitchRule ruleOf(const QTimeZone &zone, const QDateTime &firstUtc, const QList<QDate> &sameKind)
{
    const QDateTime wall = wallBefore(zone, firstUtc);
    const QDate date = wall.date();
    bool alwaysLast = true;
    for (const QDate &other : sameKind) {
        if (other.month() == date.month() && other.dayOfWeek() == date.dayOfWeek())
            alwaysLast = alwaysLast && inLastWeek(other);
    }
    SwitchRule rule;
    rule.month = date.month();
    rule.dayOfWeek = date.dayOfWeek() % 7;
    rule.day = alwaysLast ? 5 : (date.day() - 1) / 7 + 1;
    rule.hour = wall.time().hour();
    rule.minute = wall.time().minute();
    return rule;
}

} // namespace

bool DaylightRules::rulesFlag() const
{
    if (!missing)
        return true;
    return (daylightStart.month & 0xFF) != 0 || (daylightStart.dayOfWeek & 0xFF) != 0 ||
           (standardStart.month & 0xFF) != 0 || (standardStart.dayOfWeek & 0xFF) != 0;
}

uint8_t ClockPayload::toBcd(int value)
{
    return static_cast<uint8_t>(((value / 10) % 10) * 16 + value % 10);
}

int ClockPayload::weekOfMonth(const QDate &date)
{
    if (date.day() + 7 > date.daysInMonth())
        return 5;
    return (date.day() - 1) / 7 + 1;
}

DaylightRules ClockPayload::rulesFor(const QTimeZone &zone, const QDateTime &now)
{
    DaylightRules rules;
    if (!zone.isValid()) {
        rules.missing = true;
        return rules;
    }
    rules.dstNow = zone.isDaylightTime(now);
    const int year = now.toTimeZone(zone).date().year();
    const QDateTime from(QDate(year, 1, 1), QTime(0, 0), zone);
    const QDateTime to(QDate(year + 1, 1, 1), QTime(0, 0), zone);
    bool haveStart = false;
    bool haveEnd = false;
    if (zone.hasTransitions()) {
        const auto transitions = zone.transitions(from, to);
        const Switches coming = switchesFrom(zone, year);
        for (const QTimeZone::OffsetData &t : transitions) {
            const bool toDaylight = t.daylightTimeOffset > 0;
            if (toDaylight && !haveStart) {
                rules.daylightStart = ruleOf(zone, t.atUtc, coming.starts);
                rules.offsetMinutes = t.daylightTimeOffset / 60;
                haveStart = true;
            } else if (!toDaylight && !haveEnd && zone.isDaylightTime(t.atUtc.addSecs(-1))) {
                rules.standardStart = ruleOf(zone, t.atUtc, coming.ends);
                haveEnd = true;
            }
        }
    }
    if (rules.dstNow && rules.offsetMinutes == 0)
        rules.offsetMinutes = zone.daylightTimeOffset(now) / 60;
    return rules;
}

QByteArray ClockPayload::timeBytes(const QDateTime &local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    QByteArray bytes;
    bytes.append(static_cast<char>(toBcd(t.second())));
    bytes.append(static_cast<char>(toBcd(t.minute())));
    bytes.append(static_cast<char>(toBcd(t.hour())));
    bytes.append(static_cast<char>(toBcd(d.day())));
    bytes.append(static_cast<char>(toBcd(d.month())));
    bytes.append(static_cast<char>(toBcd(d.year() % 100)));
    bytes.append(static_cast<char>(d.dayOfWeek() % 7));
    return bytes;
}

QByteArray ClockPayload::ruleBytes(const DaylightRules &rules)
{
    const SwitchRule &start = rules.daylightStart;
    const SwitchRule &end = rules.standardStart;
    QByteArray bytes;
    bytes.append(static_cast<char>((start.milliseconds & 0xFF) % 7 + start.dayOfWeek * 16 +
                                   (rules.rulesFlag() ? 0x80 : 0)));
    bytes.append(static_cast<char>(start.month));
    bytes.append(static_cast<char>(start.day));
    bytes.append(static_cast<char>((end.milliseconds & 0xFF) % 7 + end.dayOfWeek * 16));
    bytes.append(static_cast<char>(end.month));
    // The logger expects the end rule's day field less the offset in hours.
    bytes.append(static_cast<char>(end.day - rules.offsetMinutes / 60));
    bytes.append(static_cast<char>(rules.offsetMinutes));
    return bytes;
}

QDateTime ClockPayload::timeToSend(const QDateTime &now, const QTimeZone &zone, bool withRules,
                                   const DaylightRules &rules)
{
    if (withRules && rules.dstNow) {
        // The logger keeps standard time and applies the offset itself: the
        // same clock the program stamps its own events with.
        if (zone.isValid())
            return LoggerTime::standardClock(now, zone).wallClock;
        return now.toOffsetFromUtc(now.offsetFromUtc() - rules.offsetMinutes * 60);
    }
    return zone.isValid() ? now.toTimeZone(zone) : now.toLocalTime();
}

QByteArray ClockPayload::clockCommand(const QDateTime &local, const DaylightRules *rules)
{
    QByteArray command;
    command.append(static_cast<char>(rules ? 15 : 8));
    command.append(static_cast<char>(ClockCode));
    command.append(timeBytes(local));
    if (rules)
        command.append(ruleBytes(*rules));
    return command;
}

} // namespace kvr
