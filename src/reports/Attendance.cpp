#include "reports/Attendance.h"

#include <QHash>

#include <algorithm>
#include <unordered_map>

namespace kvr {

namespace {

constexpr qint64 DaySecs = 24 * 60 * 60;
// The Julian day of 1 January 1970.
constexpr qint64 EpochJulianDay = 2440588;

// The shown date as a day number: wall seconds count as if UTC.
qint64 dayNumberOf(qint64 wallSecs)
{
    return wallSecs >= 0 ? wallSecs / DaySecs : -((-wallSecs + DaySecs - 1) / DaySecs);
}

bool nameLess(const QString &a, const QString &b)
{
    const int byName = a.compare(b, Qt::CaseInsensitive);
    return byName != 0 ? byName < 0 : a.compare(b) < 0;
}

// One user's day while the accesses are read: indexes into them.
struct Slot {
    size_t first = 0;
    size_t last = 0;
    int count = 0;
};

} // namespace

Attendance::Result Attendance::compute(const std::vector<ReportAccess> &accesses, const Options &options)
{
    // Years of accesses: each one costs a lookup of its name and of its
    // day, no copy, and the texts are made once per user day at the end.
    const qint64 firstDay = options.first.toJulianDay() - EpochJulianDay;
    const qint64 lastDay = options.last.toJulianDay() - EpochJulianDay;
    QHash<QString, uint32_t> nameIndex;
    std::vector<QString> names;
    std::unordered_map<uint64_t, Slot> slots;
    for (size_t i = 0; i < accesses.size(); ++i) {
        const ReportAccess &a = accesses[i];
        if (options.markedDoorsOnly &&
            options.markedDoorsOnly->role(a.controller, a.door) == DoorRole::Neither)
            continue;
        const qint64 day = dayNumberOf(a.wallSecs);
        if (day < firstDay || day > lastDay)
            continue;
        if (!options.names.isEmpty() && !options.names.contains(a.name))
            continue;
        auto named = nameIndex.constFind(a.name);
        if (named == nameIndex.constEnd()) {
            named = nameIndex.insert(a.name, uint32_t(names.size()));
            names.push_back(a.name);
        }
        const uint64_t key = uint64_t(*named) << 32 | uint32_t(day - firstDay);
        auto [it, added] = slots.try_emplace(key, Slot{i, i, 0});
        Slot &slot = it->second;
        ++slot.count;
        if (added)
            continue;
        if (a.moment < accesses[slot.first].moment)
            slot.first = i;
        // The same second again is still a second access that day.
        if (a.moment >= accesses[slot.last].moment)
            slot.last = i;
    }

    std::vector<uint32_t> order(names.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&names](uint32_t a, uint32_t b) { return nameLess(names[a], names[b]); });
    std::vector<uint32_t> rank(names.size());
    for (uint32_t r = 0; r < order.size(); ++r)
        rank[order[r]] = r;
    std::vector<uint64_t> keys;
    keys.reserve(slots.size());
    for (const auto &entry : slots)
        keys.push_back(uint64_t(rank[entry.first >> 32]) << 32 | (entry.first & 0xFFFFFFFFu));
    std::sort(keys.begin(), keys.end());

    Result result;
    result.days.reserve(keys.size());
    result.totals.reserve(names.size());
    for (const uint64_t sorted : keys) {
        const uint32_t name = order[sorted >> 32];
        const uint32_t day = uint32_t(sorted & 0xFFFFFFFFu);
        const Slot &slot = slots.at(uint64_t(name) << 32 | day);
        const ReportAccess &first = accesses[slot.first];
        const ReportAccess &last = accesses[slot.last];
        Day d{names[name],
              QDate::fromJulianDay(firstDay + day + EpochJulianDay),
              first,
              last,
              last.moment - first.moment,
              slot.count == 1};
        if (result.totals.empty() || result.totals.back().name != d.name)
            result.totals.push_back(Total{d.name, 0, 0, 0});
        Total &total = result.totals.back();
        ++total.days;
        total.singleDays += d.single ? 1 : 0;
        total.spanSecs += d.spanSecs;
        result.days.push_back(std::move(d));
    }
    return result;
}

QString Attendance::spanText(qint64 secs)
{
    // Made by hand, as the hours below: a report writes one per user day.
    const qint64 minutes = secs / 60;
    const qint64 m = minutes % 60;
    return QString::number(minutes / 60) + u':' + QChar(u'0' + int(m / 10)) + QChar(u'0' + int(m % 10));
}

QString Attendance::hoursText(qint64 secs)
{
    // Whole minutes, as the span shows them, so both columns agree; the
    // hundredths rounded (minutes * 100 / 60 never ends in exactly a half).
    const qint64 hundredths = ((secs / 60) * 100 + 30) / 60;
    const qint64 h = hundredths % 100;
    return QString::number(hundredths / 100) + u'.' + QChar(u'0' + int(h / 10)) + QChar(u'0' + int(h % 10));
}

} // namespace kvr
