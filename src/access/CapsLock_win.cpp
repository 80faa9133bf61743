// Windows: the low bit of the Caps Lock key state is its toggle.
#include "access/CapsLock.h"

#if defined(_WIN32)
#include <windows.h>

namespace kvr {

std::optional<bool> capsLockOn()
{
    return (GetKeyState(VK_CAPITAL) & 0x0001) != 0;
}

} // namespace kvr
#endif
