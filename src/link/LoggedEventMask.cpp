/*
 * Converts the event flags between AppState, an array and the mask byte, and wraps the mask in a
 * logger command. The array index is the bit number, so flags and setFlags must list the fields in
 * the same order.
 */
#include "link/LoggedEventMask.h"

#include "common/AppState.h"

namespace kvr {

LoggedEventMask::Flags LoggedEventMask::flags(const AppState &state)
{
    return {state.LogOneMinLockout, state.LogDoorForcedOpen, state.LogDOTL, state.LogEgress,
            state.LogInvalidCode};
}

void LoggedEventMask::setFlags(AppState &state, const Flags &flags)
{
    state.LogOneMinLockout = flags[0];
    state.LogDoorForcedOpen = flags[1];
    state.LogDOTL = flags[2];
    state.LogEgress = flags[3];
    state.LogInvalidCode = flags[4];
}

uint8_t LoggedEventMask::fromFlags(const Flags &flags)
{
    // Starting from all ones keeps bits 5 to 7 set; with only LogDOTL off the result is 0xFB.
    uint8_t mask = 0xFF;
    for (size_t bit = 0; bit < flags.size(); ++bit) {
        if (!flags[bit])
            mask &= static_cast<uint8_t>(~(1u << bit));
    }
    return mask;
}

LoggedEventMask::Flags LoggedEventMask::toFlags(uint8_t mask)
{
    Flags flags{};
    for (size_t bit = 0; bit < flags.size(); ++bit)
        flags[bit] = (mask & (1u << bit)) != 0;
    return flags;
}

QByteArray LoggedEventMask::command(uint8_t mask)
{
    QByteArray command;
    // 11 counts the code, the mask and the nine bytes behind it.
    command.append(static_cast<char>(11));
    command.append(static_cast<char>(0x14));
    command.append(static_cast<char>(mask));
    command.append(QByteArray(9, '\xFF'));
    return command;
}

} // namespace kvr
