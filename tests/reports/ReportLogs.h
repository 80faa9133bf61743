#pragma once
#include "history/SearchTestLogs.h"
#include "reports/DoorRoles.h"
#include "reports/ReportAccesses.h"

#include "events/EventKinds.h"

namespace kvr::test {

// A few days of a small site's log files, in Europe/Berlin with the logger's
// offset of 60 minutes. Controller 1 has Front (entry) and Back (exit),
// controller 2 the Office door (neither).
//
//   27 Mar 2026  Anna 08:00 Front, 16:30 Back; "Ben Old" 09:00 Front, 17:00 Back;
//                Carl 22:00 Front (his night shift ends the next morning)
//   28 Mar       Carl 06:00 Back; "Ben New" (renamed) 09:00 Front, 12:00 Back
//   29 Mar       the clocks go forward at 02:00: Anna 01:00 Front, 05:00 Back
//                (three hours on site); Carl 23:50 Front, no exit
//   30 Mar       Dora 07:00 Back only (an exit without an entry);
//                Eve 08:15 Front only (an entry without an exit);
//                Finn 08:00 Front, 09:00 Office (neither);
//                Anna 08:00 Front, 12:00 Back, 13:00 Front;
//                Gus denied at Front 08:30; "Hal & Ida" two codes at Front 10:00
class ReportLogs : public SearchTestLogs {
public:
    static constexpr int Dst = 60;

    ReportLogs()
    {
        add(access(27, 8, 0, QStringLiteral("Anna"), Front));
        add(access(27, 16, 30, QStringLiteral("Anna"), Back));
        add(access(27, 9, 0, QStringLiteral("Ben Old"), Front));
        add(access(27, 17, 0, QStringLiteral("Ben Old"), Back));
        add(access(27, 22, 0, QStringLiteral("Carl"), Front));
        add(access(28, 6, 0, QStringLiteral("Carl"), Back));
        add(access(28, 9, 0, QStringLiteral("Ben New"), Front));
        add(access(28, 12, 0, QStringLiteral("Ben New"), Back));
        add(access(29, 1, 0, QStringLiteral("Anna"), Front));
        add(access(29, 5, 0, QStringLiteral("Anna"), Back));
        add(access(29, 23, 50, QStringLiteral("Carl"), Front));
        add(access(30, 7, 0, QStringLiteral("Dora"), Back));
        add(access(30, 8, 15, QStringLiteral("Eve"), Front));
        add(access(30, 8, 0, QStringLiteral("Finn"), Front));
        add(access(30, 9, 0, QStringLiteral("Finn"), Office));
        add(access(30, 8, 0, QStringLiteral("Anna"), Front));
        add(access(30, 12, 0, QStringLiteral("Anna"), Back));
        add(access(30, 13, 0, QStringLiteral("Anna"), Front));
        EventStruct denied = access(30, 8, 30, QStringLiteral("Gus"), Front);
        denied.Kind = AccessDeniedKind;
        denied.ActionText = QStringLiteral("Access Denied");
        add(denied);
        EventStruct twoCodes = access(30, 10, 0, QStringLiteral("Hal & Ida"), Front);
        twoCodes.ActionText = ReportAccesses::TwoCodeAction;
        add(twoCodes);
    }

    enum Door { Front, Back, Office };

    static DoorRoles roles()
    {
        DoorRoles r;
        r.setRole(0, 0, DoorRole::Entry);
        r.setRole(0, 1, DoorRole::Exit);
        r.setRole(1, 0, DoorRole::Neither);
        return r;
    }

    // The stamp of a time shown on a day of March 2026: from 29 March 03:00
    // on, summer time, which the logger stamps as standard time with the mark
    // (so a summer time before 01:00 is not one this helper makes).
    static uint32_t shown(int day, int hour, int minute)
    {
        const bool summer = day > 29 || (day == 29 && hour >= 3);
        return summer ? stamp(2026, 3, day, hour - 1, minute, 0, true) : stamp(2026, 3, day, hour, minute);
    }

    static EventStruct access(int day, int hour, int minute, const QString &name, Door door)
    {
        EventStruct e;
        e.Time = shown(day, hour, minute);
        e.Kind = AccessKind;
        e.Controller = door == Office ? 1 : 0;
        e.Door = door == Back ? 1 : 0;
        e.EventText = name;
        e.ActionText = QStringLiteral("Momentary");
        e.DoorText = door == Front  ? QStringLiteral("Front")
                     : door == Back ? QStringLiteral("Back")
                                    : QStringLiteral("Office");
        return e;
    }

    std::vector<ReportAccess> read(QDate first, QDate last, const std::array<bool, 16> &doors) const
    {
        const SearchOutcome out =
            EventSearch::run(ReportAccesses::request(folder(), first, last, doors, zone(), Dst));
        return ReportAccesses::fromFound(out.events);
    }

    static std::array<bool, 16> allDoors()
    {
        std::array<bool, 16> doors{};
        doors.fill(true);
        return doors;
    }
};

} // namespace kvr::test
