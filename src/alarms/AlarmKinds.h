#pragma once
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace kvr {

// What can raise an alarm: the four alarm events the controllers report,
// the logger off the line for too long, and events that cannot reach their
// day file.
enum class AlarmKind : uint8_t {
    DoorForcedOpen,
    DoorOpenTooLong,
    KeypadLockout,
    ControllerOffline,
    LoggerOffline,
    EventsHeld,
};
inline constexpr int AlarmKindCount = 6;
inline constexpr std::array<AlarmKind, AlarmKindCount> allAlarmKinds{
    AlarmKind::DoorForcedOpen,    AlarmKind::DoorOpenTooLong, AlarmKind::KeypadLockout,
    AlarmKind::ControllerOffline, AlarmKind::LoggerOffline,   AlarmKind::EventsHeld,
};

// The kind's key in KVR.INI and in the alarm file ("DoorForcedOpen").
QString alarmKindKey(AlarmKind kind);
std::optional<AlarmKind> alarmKindFromKey(const QString &key);
// What the alarm list and the messages call it ("Door forced open").
QString alarmKindName(AlarmKind kind);
// The alarm kind of a decoded event's kind, if it is one of the four.
std::optional<AlarmKind> alarmKindOfEvent(uint8_t eventKind);

} // namespace kvr
