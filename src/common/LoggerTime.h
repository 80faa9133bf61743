#pragma once
#include <QDateTime>
#include <QTimeZone>

#include <cstdint>

namespace kvr {

class Clock;

// The fields of a logger time stamp. The logger counts in a calendar of
// 31-day months, so Day may be 31 in any month.
struct LoggerTimeFields {
    int Year = 2015;
    int Month = 1; // 1..12
    int Day = 1;   // 1..31
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    bool Dst = false; // bit 31: taken while daylight saving was in force

    friend bool operator==(const LoggerTimeFields &, const LoggerTimeFields &) = default;
};

// The logger's 32-bit time stamp: bits 0..30 count seconds from 1 January
// 2015 00:00:00 local standard time in a calendar where every month has 31
// days and every year 12 months; bit 31 marks a stamp taken while daylight
// saving was in force, whose clock value is still standard time.
class LoggerTime {
public:
    static constexpr uint32_t DstMark = 0x80000000u;
    static constexpr uint32_t SecondsMask = 0x7FFFFFFFu;
    static constexpr int FirstYear = 2015;

    // Fields before 2015 give 0 and fields past the 31-bit range (the year
    // 2081) give the largest count, so they never spill into the mark.
    static uint32_t compose(const LoggerTimeFields &fields);
    static LoggerTimeFields decompose(uint32_t stamp);

    // The calendar moment of a stamp: for a stamp with the mark the logger's
    // daylight-saving offset is added back to the fields (standard time
    // becomes summer time), then the fields are taken as wall-clock time in
    // `zone`; a day past the end of its month rolls into the next month
    // (31 April is 1 May). A marked wall-clock time that the autumn change
    // repeats is the summer-time one. A wall-clock time skipped by the change
    // to daylight saving moves forward by the gap, as the C library's
    // normalisation does. Invalid when the zone is.
    static QDateTime toDateTime(uint32_t stamp, const QTimeZone &zone, int dstOffsetMinutes);
    // Seconds since 1970 of that moment (0 when it is invalid); lists sort by it.
    static qint64 toSecsSinceEpoch(uint32_t stamp, const QTimeZone &zone, int dstOffsetMinutes);

    // The logger's clock at `now`: the wall-clock time of the zone's standard
    // time, and whether daylight saving is in force. The clock transfer sends
    // these fields and the program stamps its own events with them, so the
    // two never disagree (also in the hour after the spring change, where
    // "now less the offset, in local time" would be an hour behind).
    struct StandardClock {
        QDateTime wallClock; // offset from UTC = the zone's standard offset
        bool dst = false;
    };
    static StandardClock standardClock(const QDateTime &now, const QTimeZone &zone);

    // The present time as the logger would stamp it: standardClock's fields,
    // with the mark while daylight saving is in force.
    static uint32_t current(const Clock &clock);
};

// The present time as a logger time stamp.
uint32_t CurrentLoggerTime(const Clock &clock);

} // namespace kvr
