#pragma once

namespace kvr {

// Colour classes of the event kinds: 2 alarm, 3 invalid code, 4 normal,
// 5 programming, 6 system (7, unknown code, has a colour but no kind).
inline int colourClassOfKind(int kind)
{
    switch (kind) {
    case 3:
    case 4: return 5;
    case 5:
    case 12: return 3;
    case 6:
    case 7:
    case 8:
    case 9: return 2;
    case 200: return 6;
    default: return 4;
    }
}

} // namespace kvr
