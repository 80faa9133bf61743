/*
 * Keeps the simulated logger's time and turns it into event stamps and clock bytes. The clock is a
 * base reading paired with the model time at which it was set; later readings add the elapsed
 * milliseconds, so nothing ticks. set() replaces that pair and the daylight-saving rules, which
 * inDst() evaluates for the year of the moment asked about. The rules never move the clock, they
 * only decide the mark in a stamp. Stamps count seconds in a calendar of 31-day months, and
 * stampText() reverses that count.
 */
#include "LoggerClock.h"

#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace kvr::sim {

namespace {

// week 1..4 = that occurrence of the weekday in the month, 5 = the last one.
QDate nthWeekday(int year, int month, int dayOfWeek, int week)
{
    // Example: 1 October 2024 is a Tuesday, so the first Sunday is the 6th. Week 5 adds 28 days,
    // giving 3 November, and the loop steps back to 27 October.
    const QDate first(year, month, 1);
    if (!first.isValid())
        return {};
    const int firstDow = first.dayOfWeek() % 7; // Qt: Monday 1 .. Sunday 7
    QDate d = first.addDays((dayOfWeek - firstDow + 7) % 7);
    // The clamp makes any week number usable, which is why set() does not check the weeks.
    d = d.addDays(7 * (qBound(1, week, 5) - 1));
    while (d.month() != month)
        d = d.addDays(-7);
    return d;
}

} // namespace

LoggerClock::LoggerClock(const QDateTime &wallAtZero)
    : m_base(wallAtZero.isValid() ? plain(wallAtZero.date(), wallAtZero.time())
                                  : plain(QDate(2015, 1, 1), QTime(0, 0)))
{
}

QDateTime LoggerClock::plain(const QDate &d, const QTime &t)
{
    // UTC has no daylight-saving jumps, so adding milliseconds moves the reading evenly.
    return QDateTime(d, t, QTimeZone::utc());
}

// 0x45 gives 45. A nibble above 9 clears *ok, which is never set to true here, so one flag can
// collect the result of several fields.
int LoggerClock::fromBcd(quint8 b, bool *ok)
{
    const int hi = b >> 4, lo = b & 0x0F;
    if (hi > 9 || lo > 9)
        *ok = false;
    return hi * 10 + lo;
}

// Time fields are checked before any member changes. Example: 00 30 14 05 03 24 02 sets 5 March
// 2024, 14:30:00. The weekday byte only has to be 0 to 6 and is not compared with the date.
bool LoggerClock::set(QByteArrayView payload, qint64 nowMs)
{
    if (payload.size() != 7 && payload.size() != 14)
        return false;
    bool ok = true;
    const auto at = [&](int i) { return quint8(payload[i]); };
    const int sec = fromBcd(at(0), &ok), min = fromBcd(at(1), &ok), hour = fromBcd(at(2), &ok);
    const int day = fromBcd(at(3), &ok), month = fromBcd(at(4), &ok), year = fromBcd(at(5), &ok);
    const QDate date(2000 + year, month, day);
    const QTime time(hour, min, sec);
    if (!ok || !date.isValid() || !time.isValid() || at(6) > 6)
        return false;
    m_base = plain(date, time);
    m_baseMs = nowMs;
    if (payload.size() == 14) {
        m_ruleBytes = payload.sliced(7).toByteArray();
        const auto r = [&](int i) { return int(quint8(m_ruleBytes[i])); };
        // Bit 7 switches the rules on and bits 4 to 6 hold the weekday, so 0x80 means enabled,
        // starting on a Sunday.
        m_rulesEnabled = (r(0) & 0x80) != 0;
        m_startDow = (r(0) >> 4) & 0x07;
        m_startMonth = r(1);
        m_startWeek = r(2);
        m_endDow = (r(3) >> 4) & 0x07;
        m_endMonth = r(4);
        m_offsetMinutes = r(6);
        // The program sends the end week less the offset in hours; undo it.
        m_endWeek = r(5) + m_offsetMinutes / 60;
        // Unusable months or weekdays only switch the rules off; the new time stays and the call
        // still succeeds.
        if (m_startMonth < 1 || m_startMonth > 12 || m_endMonth < 1 || m_endMonth > 12 || m_startDow > 6 ||
            m_endDow > 6)
            m_rulesEnabled = false;
    } else {
        // A plain time: the clock is now local wall time and applies no rules.
        m_rulesEnabled = false;
        m_ruleBytes = QByteArray(7, '\0');
    }
    return true;
}

QDateTime LoggerClock::timeAt(qint64 nowMs) const
{
    // A nowMs earlier than the base gives an earlier reading, which backdated events rely on.
    return m_base.addMSecs(nowMs - m_baseMs);
}

bool LoggerClock::inDst(const QDateTime &t) const
{
    if (!m_rulesEnabled)
        return false;
    const int y = t.date().year();
    const QDateTime start = plain(nthWeekday(y, m_startMonth, m_startDow, m_startWeek), QTime(2, 0));
    const QDateTime end = plain(nthWeekday(y, m_endMonth, m_endDow, m_endWeek), QTime(2, 0));
    // Start is inclusive and end exclusive, both at 02:00 on this clock. With a start in October
    // and an end in April, January passes the second form and July fails it.
    if (start < end)
        return t >= start && t < end;
    return t >= start || t < end; // southern hemisphere: summer spans the new year
}

bool LoggerClock::dstAt(qint64 nowMs) const
{
    return inDst(timeAt(nowMs));
}

quint32 LoggerClock::stampAt(qint64 nowMs) const
{
    const QDateTime t = timeAt(nowMs);
    // secondsOf() stays below bit 31, so the mark cannot collide with the count.
    return secondsOf(t) | (inDst(t) ? DstMark : 0u);
}

QByteArray LoggerClock::clockBytes(qint64 nowMs) const
{
    const QDateTime t = timeAt(nowMs);
    QByteArray b(7, '\0');
    b[0] = char(toBcd(t.time().second()));
    b[1] = char(toBcd(t.time().minute()));
    b[2] = char(toBcd(t.time().hour()));
    b[3] = char(toBcd(t.date().day()));
    b[4] = char(toBcd(t.date().month()));
    b[5] = char(toBcd(t.date().year() % 100));
    // Qt's Sunday 7 becomes 0, the form set() accepts.
    b[6] = char(t.date().dayOfWeek() % 7);
    return b;
}

// Each month counts as 31 days and each year as 372, so 1 February 2015 is 31 * 86400 = 2678400.
// Later moments still get larger stamps.
quint32 LoggerClock::secondsOf(int year, int month, int day, int hour, int minute, int second)
{
    if (year < 2015)
        return 0;
    const qint64 v =
        (((((qint64(year) - 2015) * 12 + (month - 1)) * 31 + (day - 1)) * 24 + hour) * 60 + minute) * 60 +
        second;
    // The cap, reached during 2081, keeps bit 31 free for the mark.
    return quint32(qMin<qint64>(v, 0x7FFFFFFF));
}

quint32 LoggerClock::secondsOf(const QDateTime &t)
{
    const QDate d = t.date();
    const QTime tm = t.time();
    return secondsOf(d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second());
}

QString LoggerClock::stampText(quint32 stamp)
{
    // Fields come off from the smallest unit up, so the order of the divisions matters. 2678400
    // leaves 31 days, which is day 1 of month 2: 2015-02-01 00:00:00.
    quint32 v = stamp & ~DstMark;
    const int s = int(v % 60);
    v /= 60;
    const int m = int(v % 60);
    v /= 60;
    const int h = int(v % 24);
    v /= 24;
    const int d = int(v % 31) + 1;
    v /= 31;
    const int mo = int(v % 12) + 1;
    v /= 12;
    return u"%1-%2-%3 %4:%5:%6%7"_s.arg(int(v) + 2015)
        .arg(mo, 2, 10, QChar(u'0'))
        .arg(d, 2, 10, QChar(u'0'))
        .arg(h, 2, 10, QChar(u'0'))
        .arg(m, 2, 10, QChar(u'0'))
        .arg(s, 2, 10, QChar(u'0'))
        .arg((stamp & DstMark) ? u" DST"_s : QString());
}

} // namespace kvr::sim
