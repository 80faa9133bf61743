#include "common/LoggerTime.h"

#include "common/Clock.h"

#include <algorithm>

namespace kvr {

uint32_t LoggerTime::compose(const LoggerTimeFields &f)
{
    const qint64 seconds =
        (((((qint64(f.Year) - FirstYear) * 12 + (f.Month - 1)) * 31 + (f.Day - 1)) * 24 + f.Hour) * 60 +
         f.Minute) *
            60 +
        f.Second;
    const uint32_t count = uint32_t(std::clamp<qint64>(seconds, 0, SecondsMask));
    return f.Dst ? (count | DstMark) : count;
}

LoggerTimeFields LoggerTime::decompose(uint32_t stamp)
{
    LoggerTimeFields f;
    uint32_t v = stamp & SecondsMask;
    f.Second = int(v % 60);
    v /= 60;
    f.Minute = int(v % 60);
    v /= 60;
    f.Hour = int(v % 24);
    v /= 24;
    f.Day = int(v % 31) + 1;
    v /= 31;
    f.Month = int(v % 12) + 1;
    v /= 12;
    f.Year = int(v) + FirstYear;
    f.Dst = (stamp & DstMark) != 0;
    return f;
}

QDateTime LoggerTime::toDateTime(uint32_t stamp, const QTimeZone &zone, int dstOffsetMinutes)
{
    if (!zone.isValid())
        return {};
    const LoggerTimeFields f = decompose(stamp);
    // Counting days from the first of the month normalises 31 February to
    // 3 March (2 March in a leap year).
    QDateTime fields(QDate(f.Year, f.Month, 1).addDays(f.Day - 1), QTime(f.Hour, f.Minute, f.Second),
                     QTimeZone::utc());
    // The mark: the clock value is standard time, the wall clock showed the
    // offset more.
    if (f.Dst)
        fields = fields.addSecs(qint64(dstOffsetMinutes) * 60);
    const QDate date = fields.date();
    const QTime time = fields.time();
    QDateTime moment(date, time, zone);
    if (!moment.isValid()) {
        // A wall-clock time that the change to daylight saving skips. Qt calls
        // it invalid; like the C library's normalisation, read it with the
        // offset in force before the change, which moves it forward by the
        // length of the gap (02:30 becomes 03:30).
        const int offsetBefore = zone.offsetFromUtc(fields.addDays(-1));
        return fields.addSecs(-offsetBefore).toTimeZone(zone);
    }
    if (f.Dst && !zone.isDaylightTime(moment)) {
        // The hour the autumn change repeats: a marked stamp is the first,
        // summer-time pass through it.
        const QDateTime summer = fields.addSecs(-zone.offsetFromUtc(moment.addSecs(-3600))).toTimeZone(zone);
        if (summer.date() == date && summer.time() == time)
            moment = summer;
    }
    return moment;
}

qint64 LoggerTime::toSecsSinceEpoch(uint32_t stamp, const QTimeZone &zone, int dstOffsetMinutes)
{
    const QDateTime moment = toDateTime(stamp, zone, dstOffsetMinutes);
    return moment.isValid() ? moment.toSecsSinceEpoch() : 0;
}

LoggerTime::StandardClock LoggerTime::standardClock(const QDateTime &now, const QTimeZone &zone)
{
    if (!zone.isValid())
        return {now.toLocalTime(), false};
    const bool dst = zone.isDaylightTime(now);
    // Standard time is the zone's standard offset at this moment, not the
    // present offset less the daylight-saving one at some other moment.
    return {dst ? now.toOffsetFromUtc(zone.standardTimeOffset(now)) : now.toTimeZone(zone), dst};
}

uint32_t LoggerTime::current(const Clock &clock)
{
    const StandardClock c = standardClock(clock.now(), clock.zone());
    const QDate d = c.wallClock.date();
    const QTime t = c.wallClock.time();
    return compose({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), c.dst});
}

uint32_t CurrentLoggerTime(const Clock &clock)
{
    return LoggerTime::current(clock);
}

} // namespace kvr
