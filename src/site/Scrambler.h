#pragma once
#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace kvr {

// Hides codes and passwords in the data file: each byte is rotated left by
// the running shift and xor-ed with a key byte. The shift is one 8-bit state
// that runs through the whole file in file order, so the reader must visit
// the records exactly as the writer did.
class Scrambler {
public:
    // key: the whole table, including its trailing zero byte (39 bytes for
    // the site key); indexes wrap around its length.
    explicit Scrambler(QByteArrayView key = siteKey());

    // The site's key from the build settings: 38 characters and a zero byte.
    static QByteArrayView siteKey();

    uint8_t shift() const { return m_shift; }
    void setShift(uint8_t shift) { m_shift = shift; }

    // Before a user's code: the name bytes feed the shift; 0 becomes 6.
    void addUserName(QByteArrayView nameBytes) { fold(nameBytes, 6); }
    // Before an operator's password: same fold, but 0 becomes 3.
    void addOperatorName(QByteArrayView nameBytes) { fold(nameBytes, 3); }
    // Before a configured controller's management code (type 1..6, index 0..7).
    void startController(int type, int index) { m_shift = uint8_t(7 - (type + index) % 7); }

    uint8_t scramble(uint8_t byte, int keyIndex) const;
    uint8_t unscramble(uint8_t byte, int keyIndex) const;

    int keySize() const { return int(m_key.size()); }

private:
    void fold(QByteArrayView nameBytes, uint8_t zeroShift);
    uint8_t keyAt(int index) const;

    QByteArray m_key;
    uint8_t m_shift = 0;
};

} // namespace kvr
