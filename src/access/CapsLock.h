#pragma once
#include <optional>

namespace kvr {

// Whether Caps Lock is toggled on; nullopt where this platform cannot tell
// (the login box then never shows its warning).
std::optional<bool> capsLockOn();

} // namespace kvr
