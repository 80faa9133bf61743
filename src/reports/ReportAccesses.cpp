/*
 * Turns access events into report accesses, one for each user who passed. Stored events are first
 * found with the request built here and then converted row by row, while a live event is converted
 * directly. Both ways accept the access kind alone and split the names by the same rule, so the
 * reports get the same form of record from either source.
 */
#include "reports/ReportAccesses.h"

#include "events/EventKinds.h"
#include "events/EventStruct.h"
#include "history/FoundEvents.h"
#include "history/LocalTimeCache.h"

using namespace Qt::StringLiterals;

namespace kvr {

QStringList ReportAccesses::namesOf(const QString &eventText, const QString &actionText)
{
    // The decoder joins the two names with " & "; a name holding " & "
    // itself cannot be told apart, so the first one splits.
    if (actionText == TwoCodeAction) {
        const qsizetype at = eventText.indexOf(u" & "_s);
        // Both sides must hold text: "A & B" is found at 1 and gives "A" and "B", from positions 0
        // and 4. A text that starts or ends with the separator stays one name.
        if (at > 0 && at + 3 < eventText.size())
            return {eventText.left(at), eventText.mid(at + 3)};
    }
    return {eventText};
}

SearchRequest ReportAccesses::request(const QString &folder, QDate first, QDate last,
                                      const std::array<bool, 16> &doors, const QTimeZone &zone,
                                      int dstOffsetMinutes)
{
    SearchRequest r;
    r.folder = folder;
    r.from = QDateTime(first, QTime(0, 0));
    r.to = QDateTime(last, QTime(23, 59));
    // Selected events with every category off pass the access events (and
    // the denied ones) of the flagged doors and read no month file.
    r.filter.mode = EventFilter::Mode::Selected;
    r.filter.categories.fill(false);
    r.filter.doors = doors;
    r.zone = zone;
    r.dstOffsetMinutes = dstOffsetMinutes;
    return r;
}

std::vector<ReportAccess> ReportAccesses::fromFound(const FoundEvents &found)
{
    std::vector<ReportAccess> out;
    // Room for one access per row; rows naming two users can make the vector grow beyond it.
    out.reserve(found.size());
    for (const FoundEvent &row : found.rows) {
        if (row.kind != AccessKind)
            continue;
        const QString &doorText = found.texts.text(row.doorText);
        for (const QString &name : namesOf(found.texts.text(row.eventText), found.texts.text(row.actionText)))
            out.push_back({row.moment, row.wallSecs, name, doorText, row.controller, row.door});
    }
    return out;
}

std::vector<ReportAccess> ReportAccesses::fromEvent(const EventStruct &event, const QTimeZone &zone,
                                                    int dstOffsetMinutes)
{
    std::vector<ReportAccess> out;
    if (event.Kind != AccessKind)
        return out;
    bool valid = false;
    const LocalTimeCache::Moment m = LocalTimeCache::exact(event.Time, zone, dstOffsetMinutes, valid);
    // Order, spans and the day all rest on the moment, so an event without a valid one gives no
    // access.
    if (!valid)
        return out;
    // Two users of one event share its moment and door and differ in the name alone.
    for (const QString &name : namesOf(event.EventText, event.ActionText))
        out.push_back({m.utcSecs, m.wallSecs, name, event.DoorText, event.Controller, event.Door});
    return out;
}

} // namespace kvr
