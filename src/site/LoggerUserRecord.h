#pragma once
#include "site/SiteData.h"

#include <QByteArray>
#include <QByteArrayView>

namespace kvr {

// The logger's form of one user slot (49 bytes): the code (nibble form, not
// scrambled), the name zero-filled to 32 bytes, the 8 output modes and the
// name's valid-from time stamp, little-endian.
class LoggerUserRecord {
public:
    static constexpr int Size = 49;

    static QByteArray encode(const UserStruct &user);
    // bytes must hold at least Size bytes; the rest is not looked at.
    static UserStruct decode(QByteArrayView bytes);
};

} // namespace kvr
