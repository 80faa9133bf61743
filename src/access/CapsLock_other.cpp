// Platforms without a known way to read the lock state.
#include "access/CapsLock.h"

#if !defined(__linux__) && !defined(_WIN32)
namespace kvr {

std::optional<bool> capsLockOn()
{
    return std::nullopt;
}

} // namespace kvr
#endif
