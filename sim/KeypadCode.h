#pragma once
#include <QByteArray>
#include <QString>

namespace kvr::sim {

// Keypad codes in the 5-byte nibble form the logger stores: two characters a
// byte, high nibble first, 0-9 digits, A "*", B "#", F fills; FF x5 = none.
class KeypadCode {
public:
    static constexpr int Size = 5;

    static QByteArray none() { return QByteArray(Size, char(0xFF)); }
    // Digits, "*" and "#" only, at most 9; anything else is packed as F.
    static QByteArray fromText(QStringView text);
    static QString toText(QByteArrayView code);
    static bool isNone(QByteArrayView code) { return code.isEmpty() || quint8(code[0]) == 0xFF; }
};

} // namespace kvr::sim
