/*
 * Works out who is on site by keeping, for each name, only the latest pass through a marked door
 * on the chosen day. Accesses are filtered as they are added, and the list is built from the kept
 * passes on request.
 */
#include "reports/OnSiteNow.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

namespace kvr {

namespace {
constexpr qint64 SecsPerDay = 24 * 60 * 60;
}

OnSiteNow::OnSiteNow(DoorRoles roles, QDate day)
    : m_roles(roles), m_day(day), m_dayStart(QDateTime(day, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch())
{
}

void OnSiteNow::add(const ReportAccess &access)
{
    // The shown time decides the day, so a day is 86400 wall seconds long even when the clocks
    // change; the next midnight is already outside.
    if (access.wallSecs < m_dayStart || access.wallSecs >= m_dayStart + SecsPerDay)
        return;
    const DoorRole role = m_roles.role(access.controller, access.door);
    if (role == DoorRole::Neither)
        return;
    auto it = m_last.find(access.name);
    // The later pass counts; at the same second the one seen last.
    if (it != m_last.end() && it->access.moment > access.moment)
        return;
    // Exits are stored too: an earlier entry added afterwards then loses against the exit and does
    // not bring the person back.
    m_last.insert(access.name, Last{access, role == DoorRole::Entry});
}

void OnSiteNow::add(const std::vector<ReportAccess> &accesses)
{
    for (const ReportAccess &a : accesses)
        add(a);
}

std::vector<ReportAccess> OnSiteNow::onSite() const
{
    std::vector<ReportAccess> rows;
    for (const Last &last : m_last) {
        if (last.entry)
            rows.push_back(last.access);
    }
    // The hash has no order of its own, so the rows are sorted.
    std::sort(rows.begin(), rows.end(), [](const ReportAccess &a, const ReportAccess &b) {
        const int byName = a.name.compare(b.name, Qt::CaseInsensitive);
        if (byName != 0)
            return byName < 0;
        const int exact = a.name.compare(b.name);
        return exact != 0 ? exact < 0 : a.moment < b.moment;
    });
    return rows;
}

} // namespace kvr
