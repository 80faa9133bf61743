/*
 * Converts a user slot to and from the logger's 49-byte record. Both directions share one layout:
 * code at 0 to 4, name at 5 to 36, output modes at 37 to 44 and time stamp at 45 to 48, so a
 * change to one needs the same change in the other.
 */
#include "site/LoggerUserRecord.h"

#include "site/TextField.h"

#include <QtEndian>

namespace kvr {

QByteArray LoggerUserRecord::encode(const UserStruct &user)
{
    QByteArray out;
    out.reserve(Size);
    out.append(reinterpret_cast<const char *>(user.Code.data()), qsizetype(user.Code.size()));
    out.append(textfield::encode(user.Name, NameSize));
    out.append(reinterpret_cast<const char *>(user.OutputModes.data()), qsizetype(user.OutputModes.size()));
    char stamp[4];
    qToLittleEndian<quint32>(user.NameValidFrom, stamp);
    out.append(stamp, 4);
    return out;
}

UserStruct LoggerUserRecord::decode(QByteArrayView bytes)
{
    Q_ASSERT(bytes.size() >= Size);
    const auto *b = reinterpret_cast<const uint8_t *>(bytes.data());
    UserStruct user;
    std::copy(b, b + 5, user.Code.begin());
    user.Name = textfield::decode(bytes.sliced(5, NameSize));
    std::copy(b + 37, b + 45, user.OutputModes.begin());
    user.NameValidFrom = qFromLittleEndian<quint32>(b + 45);
    return user;
}

} // namespace kvr
