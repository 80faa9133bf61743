#include "common/Cp1252.h"

#include <array>

namespace kvr::cp1252 {

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five bytes the code page leaves
// undefined (they decode to the C1 control of the same value).
constexpr std::array<char16_t, 32> High{0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

} // namespace

QChar decodeChar(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F) {
        const char16_t u = High[byte - 0x80];
        return QChar(u ? u : char16_t(byte));
    }
    return QChar(char16_t(byte)); // Latin-1 everywhere else
}

char encodeChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    for (size_t i = 0; i < High.size(); ++i) {
        if (High[i] == u)
            return char(0x80 + i);
    }
    if (u >= 0x80 && u <= 0x9F && High[u - 0x80] == 0)
        return char(u); // an undefined byte read earlier goes back unchanged
    return '?';
}

QByteArray encode(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text)
        out.append(encodeChar(c));
    return out;
}

QString decode(const char *bytes, qsizetype size)
{
    QString out;
    out.reserve(size);
    for (qsizetype i = 0; i < size; ++i)
        out.append(decodeChar(static_cast<unsigned char>(bytes[i])));
    return out;
}

QString decode(const QByteArray &bytes)
{
    return decode(bytes.constData(), bytes.size());
}

} // namespace kvr::cp1252
