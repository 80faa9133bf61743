/*
 * Scrambles single bytes with a rotation and a key byte. Folding a name changes the running shift,
 * while scramble and unscramble leave it alone, so the caller must fold before handling the bytes
 * that depend on it.
 */
#include "site/Scrambler.h"

#include "common/BuildConfig.h"

namespace kvr {

namespace {

uint8_t rotateLeft(uint8_t b, unsigned s)
{
    s &= 7;
    return s == 0 ? b : uint8_t((b << s) | (b >> (8 - s)));
}

uint8_t rotateRight(uint8_t b, unsigned s)
{
    s &= 7;
    return s == 0 ? b : uint8_t((b >> s) | (b << (8 - s)));
}

} // namespace

Scrambler::Scrambler(QByteArrayView key) : m_key(key.toByteArray())
{
    if (m_key.isEmpty())
        m_key.append('\0'); // an empty table would leave nothing to index
}

QByteArrayView Scrambler::siteKey()
{
    // sizeof keeps the terminating zero: it is part of the table.
    return QByteArrayView(build::ScrambleKey, sizeof(build::ScrambleKey));
}

// The old shift is the starting sum, which chains the records. From shift 0 the name "A" (65)
// gives 1 + 8 + 65 = 74, and 74 % 7 = 4.
void Scrambler::fold(QByteArrayView nameBytes, uint8_t zeroShift)
{
    uint8_t s = m_shift;
    for (const char c : nameBytes)
        s = uint8_t(s + static_cast<unsigned char>(c));
    const int folded = (s / 64 + s / 8 + s) % 7;
    m_shift = folded == 0 ? zeroShift : uint8_t(folded);
}

uint8_t Scrambler::keyAt(int index) const
{
    const int size = int(m_key.size());
    return static_cast<uint8_t>(m_key.at(((index % size) + size) % size));
}

uint8_t Scrambler::scramble(uint8_t byte, int keyIndex) const
{
    return rotateLeft(byte, m_shift) ^ keyAt(keyIndex);
}

// Undoes scramble in reverse order: the xor first, then the rotation.
uint8_t Scrambler::unscramble(uint8_t byte, int keyIndex) const
{
    return rotateRight(uint8_t(byte ^ keyAt(keyIndex)), m_shift);
}

} // namespace kvr
