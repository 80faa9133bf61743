/*
 * Maps alarm kinds to their stored keys and display names through one table indexed by the enum
 * value, and maps decoded event kinds to alarm kinds.
 */
#include "alarms/AlarmKinds.h"

#include "events/EventKinds.h"

namespace kvr {

namespace {
struct KindNames {
    const char *key;
    const char *name;
};
// The order must follow AlarmKind, since the enum value is the index: KeypadLockout is 2 and takes
// the third row. A kind added in the middle needs its row at the same place.
constexpr std::array<KindNames, AlarmKindCount> names{{
    {"DoorForcedOpen", "Door forced open"},
    {"DoorOpenTooLong", "Door open too long"},
    {"KeypadLockout", "Keypad lockout"},
    {"ControllerOffline", "Controller offline"},
    {"LoggerOffline", "KVR1 offline"},
    {"EventsHeld", "Events not filed"},
}};
} // namespace

QString alarmKindKey(AlarmKind kind)
{
    return QString::fromLatin1(names[static_cast<size_t>(kind)].key);
}

// Ignores case, so "eventsheld" finds EventsHeld; an unknown key gives nullopt.
std::optional<AlarmKind> alarmKindFromKey(const QString &key)
{
    for (AlarmKind k : allAlarmKinds)
        if (key.compare(alarmKindKey(k), Qt::CaseInsensitive) == 0)
            return k;
    return std::nullopt;
}

QString alarmKindName(AlarmKind kind)
{
    return QString::fromLatin1(names[static_cast<size_t>(kind)].name);
}

std::optional<AlarmKind> alarmKindOfEvent(uint8_t eventKind)
{
    switch (eventKind) {
    case DoorForcedOpenKind:
        return AlarmKind::DoorForcedOpen;
    case DoorOpenTooLongKind:
        return AlarmKind::DoorOpenTooLong;
    case LockoutKind:
        return AlarmKind::KeypadLockout;
    case ControllerOfflineKind:
        return AlarmKind::ControllerOffline;
    default:
        return std::nullopt;
    }
}

} // namespace kvr
