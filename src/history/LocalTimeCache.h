#pragma once
#include <QTimeZone>

#include <cstdint>
#include <unordered_map>

namespace kvr {

// The moment a logger stamp is shown at, the same as LoggerTime::toDateTime
// gives, but fast enough for millions of records: a zone's offset changes
// only at its transitions, so each hour of stamps is converted once and
// every stamp in it is that hour's moment plus its seconds. An hour in which
// the offset changes is converted stamp by stamp.
class LocalTimeCache {
public:
    struct Moment {
        qint64 utcSecs = 0;  // seconds since 1970, the value lists sort by
        qint64 wallSecs = 0; // the local date and time shown, counted as if it were UTC
    };

    LocalTimeCache(QTimeZone zone, int dstOffsetMinutes);

    // False when the stamp has no valid local moment (no valid zone).
    [[nodiscard]] bool convert(uint32_t stamp, Moment &moment);

    static Moment exact(uint32_t stamp, const QTimeZone &zone, int dstOffsetMinutes, bool &valid);

private:
    struct Hour {
        qint64 utcStart = 0;
        int offset = 0;
        bool linear = false;
        bool valid = false;
    };
    Hour hourOf(uint32_t hourStamp);

    QTimeZone m_zone;
    int m_dstOffsetMinutes;
    uint64_t m_lastKey = ~uint64_t(0);
    Hour m_last;
    std::unordered_map<uint64_t, Hour> m_hours;
};

} // namespace kvr
