#pragma once
#include "history/EventSearch.h"
#include "reports/ReportAccess.h"

#include <QStringList>
#include <QTimeZone>

#include <array>
#include <vector>

namespace kvr {

struct EventStruct;

// The accesses in stored or live events: granted access events only (an
// access denied, an invalid code or an egress is nobody passing a door).
// A high-security access names two users, "A & B": each of them passed.
class ReportAccesses {
public:
    // The action text of the two-code access.
    static inline const QString TwoCodeAction = QStringLiteral("Momentary (High Security Mode)");

    // The user names an access event's texts stand for.
    static QStringList namesOf(const QString &eventText, const QString &actionText);

    // The search that finds every access through the given doors (flags
    // controller * 2 + door) from the first day's 00:00 to the last day's
    // 23:59:59: the search's own reader and filter, with no category but
    // the access events and no name.
    static SearchRequest request(const QString &folder, QDate first, QDate last,
                                 const std::array<bool, 16> &doors, const QTimeZone &zone,
                                 int dstOffsetMinutes);

    static std::vector<ReportAccess> fromFound(const FoundEvents &found);
    // A live event, its stamp turned into the moment it is shown at; none
    // when it is no access or has no valid moment.
    static std::vector<ReportAccess> fromEvent(const EventStruct &event, const QTimeZone &zone,
                                               int dstOffsetMinutes);
};

} // namespace kvr
