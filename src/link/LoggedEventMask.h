#pragma once
#include <QByteArray>

#include <array>
#include <cstdint>

namespace kvr {

struct AppState;

// The five door-event kinds the logger may leave out of its log, as one mask
// byte: bit 0 one-minute lockout, 1 door forced open, 2 door open too long,
// 3 egress, 4 invalid code. A set bit means the kind is recorded; bits 5 to 7
// are always set.
class LoggedEventMask {
public:
    // In the order of the bits (and of the dialog's boxes).
    using Flags = std::array<bool, 5>;

    static Flags flags(const AppState &state);
    static void setFlags(AppState &state, const Flags &flags);

    static uint8_t fromFlags(const Flags &flags);
    static Flags toFlags(uint8_t mask);
    static uint8_t fromState(const AppState &state) { return fromFlags(flags(state)); }
    // Read-back from the logger's settings: bit n set gives true.
    static void applyToState(uint8_t mask, AppState &state) { setFlags(state, toFlags(mask)); }

    // Command 20: N = 11, code 0x14, the mask and nine bytes 0xFF.
    static QByteArray command(uint8_t mask);
};

} // namespace kvr
