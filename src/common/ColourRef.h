#pragma once
#include <QColor>

#include <cstdint>

namespace kvr {

// The settings keep colours as Windows colour references 0x00BBGGRR.
inline QColor colourFromRef(uint32_t ref)
{
    return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
                  static_cast<int>((ref >> 16) & 0xFF));
}

inline uint32_t refFromColour(const QColor &colour)
{
    return static_cast<uint32_t>(colour.red()) | static_cast<uint32_t>(colour.green()) << 8 |
           static_cast<uint32_t>(colour.blue()) << 16;
}

} // namespace kvr
