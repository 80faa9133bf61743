/*
 * Converts a controller slot to and from the logger's fixed-size record, with encode and decode
 * following the same field order.
 */
#include "controllers/LoggerControllerRecord.h"

#include "site/TextField.h"

namespace kvr {

uint8_t LoggerControllerRecord::encodeType(uint8_t type)
{
    if (type < 1 || type > 6)
        return NoControllerByte;
    const int t = type - 1;
    // Type 4 gives t = 3, so 1 * 16 + 1 = 0x11; decodeType turns that back into 1 + 1 * 2 + 1 = 4.
    return uint8_t((t % 2) * 16 + t / 2);
}

uint8_t LoggerControllerRecord::decodeType(uint8_t byte)
{
    const int model = byte / 16;
    const int series = byte % 16;
    // The no-controller byte 0xF0 has 15 in its high half and so ends here as type 0.
    if (model > 1 || series > 2)
        return 0;
    return uint8_t(model + series * 2 + 1);
}

QByteArray LoggerControllerRecord::encode(const ControllerStruct &c)
{
    QByteArray out;
    out.reserve(Size);
    out.append(char(encodeType(c.Type)));
    out.append(char(c.AuxByte));
    out.append(reinterpret_cast<const char *>(c.ManagementCode.data()), qsizetype(c.ManagementCode.size()));
    out.append(textfield::encode(c.Door1Name, NameSize));
    out.append(textfield::encode(c.Door2Name, NameSize));
    out.append(reinterpret_cast<const char *>(c.Settings.data()), qsizetype(c.Settings.size()));
    return out;
}

ControllerStruct LoggerControllerRecord::decode(QByteArrayView bytes)
{
    Q_ASSERT(bytes.size() >= Size);
    const auto *b = reinterpret_cast<const uint8_t *>(bytes.data());
    ControllerStruct c;
    c.Type = decodeType(b[0]);
    c.AuxByte = b[1];
    std::copy(b + 2, b + 7, c.ManagementCode.begin());
    // Offsets follow from the field sizes: 2 + 5 = 7, 7 + 32 = 39, 39 + 32 = 71, and 71 + 43 =
    // 114.
    c.Door1Name = textfield::decode(bytes.sliced(7, NameSize));
    c.Door2Name = textfield::decode(bytes.sliced(39, NameSize));
    std::copy(b + 71, b + 71 + SettingsSize, c.Settings.begin());
    return c;
}

} // namespace kvr
