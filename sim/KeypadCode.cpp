/*
 * Packs keypad text two keys to a byte, high nibble first, and unpacks it again. Digits keep their
 * value, * is 10 and # is 11; a nibble of 12 or more ends the text when read back.
 */
#include "KeypadCode.h"

namespace kvr::sim {

QByteArray KeypadCode::fromText(QStringView text)
{
    QByteArray code = none();
    const qsizetype n = qMin<qsizetype>(text.size(), 9);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        int v = 15;
        if (c >= u'0' && c <= u'9')
            v = c.unicode() - u'0';
        else if (c == u'*')
            v = 10;
        else if (c == u'#')
            v = 11;
        quint8 &b = reinterpret_cast<quint8 &>(code[i / 2]);
        // The first key of a byte presets the low nibble to 15, which ends an odd-length code:
        // "12*" becomes 12 AF in hex.
        b = (i % 2 == 0) ? quint8((v << 4) | 0x0F) : quint8((b & 0xF0) | v);
    }
    return code;
}

QString KeypadCode::toText(QByteArrayView code)
{
    QString text;
    for (qsizetype i = 0; i < qMin<qsizetype>(code.size(), Size) * 2; ++i) {
        const quint8 b = quint8(code[i / 2]);
        const int v = (i % 2 == 0) ? b >> 4 : b & 0x0F;
        if (v >= 12)
            break;
        text += v == 10 ? QChar(u'*') : v == 11 ? QChar(u'#') : QChar(char16_t(u'0' + v));
    }
    return text;
}

} // namespace kvr::sim
