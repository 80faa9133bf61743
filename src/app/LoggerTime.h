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

    // The calendar moment of a stamp: the fields are taken as wall-clock time
    // in `zone`, a day past the end of its month rolls into the next month
    // (31 April is 1 May), and for a stamp with the mark the logger's
    // daylight-saving offset is added back. A wall-clock time skipped by the
    // change to daylight saving moves forward by the gap, as the C library's
    // normalisation does. Invalid when the zone is.
    static QDateTime toDateTime(uint32_t stamp, const QTimeZone &zone, int dstOffsetMinutes);
    // Seconds since 1970 of that moment (0 when it is invalid); lists sort by it.
    static qint64 toSecsSinceEpoch(uint32_t stamp, const QTimeZone &zone, int dstOffsetMinutes);

    // The present time as the logger would stamp it: while daylight saving is
    // in force the clock is taken back by the zone's daylight-saving offset
    // (60 minutes when the zone does not say) and the mark is set.
    static uint32_t current(const Clock &clock);
};

// The present time as a logger time stamp.
uint32_t CurrentLoggerTime(const Clock &clock);

} // namespace kvr
