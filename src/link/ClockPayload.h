#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>

#include <cstdint>

namespace kvr {

// A yearly switch rule laid out like a Windows system-time record: month,
// day of week (0 = Sunday), day = week of the month (5 = last), hour. The
// logger reads the milliseconds field where the day of week might be
// expected; ours is always 0.
struct SwitchRule {
    int year = 0;
    int month = 0;
    int dayOfWeek = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int milliseconds = 0;

    friend bool operator==(const SwitchRule &, const SwitchRule &) = default;
};

// The daylight-saving rules of the local zone as the logger takes them.
struct DaylightRules {
    SwitchRule daylightStart;
    SwitchRule standardStart;
    int offsetMinutes = 0; // daylight-saving offset (60 for one hour)
    bool dstNow = false;   // daylight-saving time in force now
    bool missing = false;  // the zone could not be read

    // Whether the logger is told that rules follow (0x80 on the start rule).
    bool rulesFlag() const;
};

// The clock command's payload: seven BCD time bytes and, when asked for,
// seven daylight-saving rule bytes.
class ClockPayload {
public:
    static uint8_t toBcd(int value);

    // The rules for the year of now, from the zone's transitions. A rule's
    // week is "last" only when its switch lies in the last week of the month
    // in each of the coming years too.
    static DaylightRules rulesFor(const QTimeZone &zone, const QDateTime &now);

    // Seconds, minutes, hours, day, month, year mod 100 in BCD, then the day
    // of the week (0 = Sunday) in binary: the wall-clock fields of local.
    static QByteArray timeBytes(const QDateTime &local);
    static QByteArray ruleBytes(const DaylightRules &rules);

    // The wall-clock time to send. With the rules while daylight-saving time
    // is in force the logger gets standard time and applies the offset itself.
    static QDateTime timeToSend(const QDateTime &now, const QTimeZone &zone, bool withRules,
                                const DaylightRules &rules);

    // The command buffer: N = 8, code 0x10, the time bytes; with rules N = 15
    // and the rule bytes behind them.
    static QByteArray clockCommand(const QDateTime &local, const DaylightRules *rules);

    // Week of the month of a date, 5 when it is the last such weekday.
    static int weekOfMonth(const QDate &date);
};

} // namespace kvr
