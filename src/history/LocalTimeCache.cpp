/*
 * Turns logger stamps into UTC seconds and the wall-clock seconds shown. convert() rounds a stamp
 * down to its hour, takes that hour from the last one used or from the map, or has hourOf() work
 * it out through exact(), then adds the seconds into the hour. Hours that are not linear go
 * through exact() stamp by stamp.
 */
#include "history/LocalTimeCache.h"

#include "common/LoggerTime.h"

namespace kvr {

LocalTimeCache::LocalTimeCache(QTimeZone zone, int dstOffsetMinutes)
    : m_zone(std::move(zone)), m_dstOffsetMinutes(dstOffsetMinutes)
{
}

LocalTimeCache::Moment LocalTimeCache::exact(uint32_t stamp, const QTimeZone &zone, int dstOffsetMinutes,
                                             bool &valid)
{
    const QDateTime m = LoggerTime::toDateTime(stamp, zone, dstOffsetMinutes);
    valid = m.isValid();
    if (!valid)
        return {};
    const qint64 utc = m.toSecsSinceEpoch();
    return {utc, utc + m.offsetFromUtc()};
}

LocalTimeCache::Hour LocalTimeCache::hourOf(uint32_t hourStamp)
{
    Hour hour;
    bool firstValid = false;
    bool lastValid = false;
    const Moment first = exact(hourStamp, m_zone, m_dstOffsetMinutes, firstValid);
    const Moment last = exact(hourStamp + 3599, m_zone, m_dstOffsetMinutes, lastValid);
    hour.valid = firstValid && lastValid;
    hour.utcStart = first.utcSecs;
    hour.offset = int(first.wallSecs - first.utcSecs);
    // Linear when the hour's last second is 3599 seconds on in both counts.
    hour.linear = hour.valid && (hourStamp & LoggerTime::SecondsMask) <= LoggerTime::SecondsMask - 3599 &&
                  last.utcSecs - first.utcSecs == 3599 && last.wallSecs - first.wallSecs == 3599;
    return hour;
}

bool LocalTimeCache::convert(uint32_t stamp, Moment &moment)
{
    const uint32_t seconds = stamp & LoggerTime::SecondsMask;
    const uint32_t intoHour = seconds % 3600;
    // With seconds 7384 the hour starts at 7200 and intoHour is 184. The mark stays in the key, so
    // marked and unmarked stamps of the same hour have separate entries.
    const uint32_t hourStamp = (stamp & LoggerTime::DstMark) | (seconds - intoHour);
    const uint64_t key = hourStamp;
    // The key is wider than a stamp, so the all-ones start value of m_lastKey equals no hour and
    // the first call fills m_last.
    if (key != m_lastKey) {
        auto found = m_hours.find(key);
        if (found == m_hours.end())
            found = m_hours.emplace(key, hourOf(hourStamp)).first;
        m_last = found->second;
        m_lastKey = key;
    }
    if (!m_last.linear) {
        bool valid = false;
        moment = exact(stamp, m_zone, m_dstOffsetMinutes, valid);
        return valid;
    }
    moment.utcSecs = m_last.utcStart + intoHour;
    moment.wallSecs = moment.utcSecs + m_last.offset;
    return true;
}

} // namespace kvr
