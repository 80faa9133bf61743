#pragma once
#include <cstdint>

namespace kvr {

// The event kinds the decoder gives to controller events. Kinds 200 (the
// logger's own events) and 201 (this program's) live in EventStruct.h.
enum EventKind : uint8_t {
    AccessKind = 1,
    ControllerUpKind = 2, // controller online, controller power up
    DoorProgrammingKind = 3,
    ControllerProgrammingKind = 4,
    AccessDeniedKind = 5,
    ControllerOfflineKind = 6,
    LockoutKind = 7,
    DoorOpenTooLongKind = 8,
    DoorForcedOpenKind = 9,
    EgressActivatedKind = 10,
    EgressReleasedKind = 11,
    InvalidCodeKind = 12,
};

// The colour class (an index into AppState::Colours, 2..6) that an event of
// this kind is drawn in.
int colourClassOfKind(uint8_t kind);

} // namespace kvr
