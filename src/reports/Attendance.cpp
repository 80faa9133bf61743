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
    uint32_t name = 0;
    uint32_t day = 0; // from the period's first day
    size_t first = 0;
    size_t last = 0;
    int count = 0;
};

void take(Slot &slot, const std::vector<ReportAccess> &accesses, size_t i)
{
    ++slot.count;
    if (accesses[i].moment < accesses[slot.first].moment)
        slot.first = i;
    // The same second again is still a second access that day.
    if (accesses[i].moment >= accesses[slot.last].moment)
        slot.last = i;
}

} // namespace

Attendance::Result Attendance::compute(const std::vector<ReportAccess> &accesses, const Options &options)
{
    // Years of accesses: each one costs a lookup of its name and of its
    // day, no copy, and the texts are made once per user day at the end.
    const qint64 firstDay = options.first.toJulianDay() - EpochJulianDay;
    const qint64 lastDay = options.last.toJulianDay() - EpochJulianDay;
    QHash<QString, uint32_t> nameIndex;
    std::vector<QString> names;
    // The accesses of one name mostly share its text (the search keeps each
    // text once): a name is looked up by where its characters are, and by
    // its characters only the first time.
    std::unordered_map<const QChar *, uint32_t> byData;
    const auto nameOf = [&](const QString &name) {
        // Characters at the same place and of the same length are the
        // same text (a shorter text may start where a longer one does).
        const auto known = byData.find(name.constData());
        if (known != byData.end() && names[known->second].size() == name.size())
            return known->second;
        auto named = nameIndex.constFind(name);
        if (named == nameIndex.constEnd()) {
            named = nameIndex.insert(name, uint32_t(names.size()));
            names.push_back(name);
        }
        byData.insert_or_assign(name.constData(), *named);
        return *named;
    };
    const auto counts = [&](const ReportAccess &a, qint64 day) {
        if (options.markedDoorsOnly &&
            options.markedDoorsOnly->role(a.controller, a.door) == DoorRole::Neither)
            return false;
        if (day < firstDay || day > lastDay)
            return false;
        return options.names.isEmpty() || options.names.contains(a.name);
    };

    // The search hands the accesses over in time order, so each user's days
    // come one after another: a user's day is open until the next day of
    // that user begins. Should a day come back (accesses not in order), the
    // days are gathered by a table of user and day instead.
    std::vector<Slot> slots;
    struct Open {
        qint64 day = -1;
        size_t slot = 0;
    };
    std::vector<Open> open;
    bool inOrder = true;
    for (size_t i = 0; i < accesses.size() && inOrder; ++i) {
        const ReportAccess &a = accesses[i];
        const qint64 day = dayNumberOf(a.wallSecs);
        if (!counts(a, day))
            continue;
        const uint32_t name = nameOf(a.name);
        if (name >= open.size())
            open.resize(name + 1);
        Open &o = open[name];
        if (o.day == day) {
            take(slots[o.slot], accesses, i);
        } else if (o.day < day) {
            o = {day, slots.size()};
            slots.push_back({name, uint32_t(day - firstDay), i, i, 1});
        } else {
            inOrder = false;
        }
    }
    if (!inOrder) {
        slots.clear();
        std::unordered_map<uint64_t, size_t> byKey;
        for (size_t i = 0; i < accesses.size(); ++i) {
            const ReportAccess &a = accesses[i];
            const qint64 day = dayNumberOf(a.wallSecs);
            if (!counts(a, day))
                continue;
            const uint32_t name = nameOf(a.name);
            const uint64_t key = uint64_t(name) << 32 | uint32_t(day - firstDay);
            const auto [it, added] = byKey.try_emplace(key, slots.size());
            if (added)
                slots.push_back({name, uint32_t(day - firstDay), i, i, 1});
            else
                take(slots[it->second], accesses, i);
        }
    }

    // By name (without regard to case), then by day.
    std::vector<uint32_t> order(names.size());
    for (uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [&names](uint32_t a, uint32_t b) { return nameLess(names[a], names[b]); });
    std::vector<uint32_t> rank(names.size());
    for (uint32_t r = 0; r < order.size(); ++r)
        rank[order[r]] = r;
    std::vector<size_t> sorted(slots.size());
    if (inOrder) {
        // Each user's days are already in order: place them by user.
        std::vector<size_t> at(names.size() + 1, 0);
        for (const Slot &slot : slots)
            ++at[rank[slot.name] + 1];
        for (size_t r = 1; r < at.size(); ++r)
            at[r] += at[r - 1];
        for (size_t k = 0; k < slots.size(); ++k)
            sorted[at[rank[slots[k].name]]++] = k;
    } else {
        for (size_t k = 0; k < slots.size(); ++k)
            sorted[k] = k;
        std::sort(sorted.begin(), sorted.end(), [&](size_t a, size_t b) {
            const Slot &x = slots[a];
            const Slot &y = slots[b];
            return rank[x.name] != rank[y.name] ? rank[x.name] < rank[y.name] : x.day < y.day;
        });
    }

    Result result;
    result.days.reserve(slots.size());
    result.totals.reserve(names.size());
    for (const size_t k : sorted) {
        const Slot &slot = slots[k];
        const ReportAccess &first = accesses[slot.first];
        const ReportAccess &last = accesses[slot.last];
        Day d{names[slot.name],
              QDate::fromJulianDay(firstDay + slot.day + EpochJulianDay),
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
