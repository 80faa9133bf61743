#pragma once
#include "reports/DoorRoles.h"
#include "reports/ReportAccess.h"

#include <QDate>
#include <QHash>

#include <vector>

namespace kvr {

// The roll-call of one day: everyone whose last pass through a door marked
// entry or exit that day was through an entry door. Doors marked neither
// (an office door inside the site) do not change where someone is. The day
// starts empty at midnight: an entry yesterday without an exit does not
// count today. Accesses may come in any order, and the same one twice
// (read from the day file and then seen in the live list) changes nothing.
class OnSiteNow {
public:
    OnSiteNow(DoorRoles roles, QDate day);

    QDate day() const { return m_day; }
    const DoorRoles &roles() const { return m_roles; }

    // Accesses of other days and through doors marked neither are ignored.
    void add(const ReportAccess &access);
    void add(const std::vector<ReportAccess> &accesses);

    // The people on site with the entry that brought them, by name (without
    // regard to letter case), then by time.
    std::vector<ReportAccess> onSite() const;

private:
    struct Last {
        ReportAccess access;
        bool entry = false;
    };
    DoorRoles m_roles;
    QDate m_day;
    qint64 m_dayStart = 0; // wall seconds of the day's 00:00
    QHash<QString, Last> m_last;
};

} // namespace kvr
