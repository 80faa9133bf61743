#include "app/LoggerTime.h"

#include "app/Clock.h"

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
    const QDate date = QDate(f.Year, f.Month, 1).addDays(f.Day - 1);
    const QTime time(f.Hour, f.Minute, f.Second);
    QDateTime moment(date, time, zone);
    if (!moment.isValid()) {
        // A wall-clock time that the change to daylight saving skips. Qt calls
        // it invalid; like the C library's normalisation, read it with the
        // offset in force before the change, which moves it forward by the
        // length of the gap (02:30 becomes 03:30).
        const QDateTime asUtc(date, time, QTimeZone::utc());
        const int offsetBefore = zone.offsetFromUtc(asUtc.addDays(-1));
        moment = asUtc.addSecs(-offsetBefore).toTimeZone(zone);
    }
    if (f.Dst)
        moment = moment.addSecs(qint64(dstOffsetMinutes) * 60);
    return moment;
}

qint64 LoggerTime::toSecsSinceEpoch(uint32_t stamp, const QTimeZone &zone, int dstOffsetMinutes)
{
    const QDateTime moment = toDateTime(stamp, zone, dstOffsetMinutes);
    return moment.isValid() ? moment.toSecsSinceEpoch() : 0;
}

uint32_t LoggerTime::current(const Clock &clock)
{
    const QTimeZone zone = clock.zone();
    QDateTime now = clock.now();
    const bool dstNow = zone.isDaylightTime(now);
    if (dstNow) {
        int offsetMinutes = zone.daylightTimeOffset(now) / 60;
        if (offsetMinutes == 0)
            offsetMinutes = 60;
        now = now.addSecs(-qint64(offsetMinutes) * 60);
    }
    // The local fields of the shifted moment, so that toDateTime (fields as
    // local time plus the offset) gives back the present moment.
    const QDateTime local = now.toTimeZone(zone);
    const QDate d = local.date();
    const QTime t = local.time();
    return compose({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), dstNow});
}

uint32_t CurrentLoggerTime(const Clock &clock)
{
    return LoggerTime::current(clock);
}

} // namespace kvr
