#pragma once
#include "site/SiteData.h"

#include <QByteArray>
#include <QByteArrayView>

namespace kvr {

// The logger's form of one controller slot (114 bytes): the type byte, the
// aux byte, the management code, both door names zero-filled to 32 bytes and
// the 43 settings bytes. The logger codes the type as model in the high half
// (0 QDC1, 1 QDC2) and series - 1 in the low half; 0xF0 means no controller.
class LoggerControllerRecord {
public:
    static constexpr int Size = 114;
    static constexpr uint8_t NoControllerByte = 0xF0;

    static uint8_t encodeType(uint8_t type);
    static uint8_t decodeType(uint8_t byte);

    static QByteArray encode(const ControllerStruct &controller);
    // bytes must hold at least Size bytes; the rest is not looked at.
    static ControllerStruct decode(QByteArrayView bytes);
};

} // namespace kvr
