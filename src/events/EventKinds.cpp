/*
 * Maps an event's kind byte to the colour class its row is drawn in.
 */
#include "events/EventKinds.h"

#include "common/AppState.h"
#include "events/EventStruct.h"

namespace kvr {

int colourClassOfKind(uint8_t kind)
{
    switch (kind) {
    case DoorProgrammingKind:
    case ControllerProgrammingKind:
        return ProgrammingColour;
    case AccessDeniedKind:
    case InvalidCodeKind:
        return InvalidCodeColour;
    case ControllerOfflineKind:
    case LockoutKind:
    case DoorOpenTooLongKind:
    case DoorForcedOpenKind:
        return AlarmColour;
    case LoggerEventKind:
        return SystemColour;
    // Access, controller-up and egress events land here, as do kinds without a case, so every byte
    // value gets a class.
    default:
        return NormalColour;
    }
}

} // namespace kvr
