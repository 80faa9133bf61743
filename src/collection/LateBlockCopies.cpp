/*
 * Recovers an event block from copies that each hold one extra byte. Copies of the same announced
 * length are gathered; each byte of the first is then left out in turn and the result tested
 * against the others, and a block is rebuilt only from a single match.
 */
#include "collection/LateBlockCopies.h"

#include <cstdint>
#include <cstring>

namespace kvr {

namespace {

// Whether copy is reading with one byte put in somewhere.
bool isReadingPlusOne(const QByteArray &reading, const QByteArray &copy)
{
    const qsizetype n = reading.size();
    qsizetype at = 0;
    // copy must be one byte longer than reading. When the whole reading matches as a prefix, the
    // extra byte is the last one and nothing is left to compare.
    while (at < n && reading[at] == copy[at])
        ++at;
    return std::memcmp(reading.constData() + at, copy.constData() + at + 1, size_t(n - at)) == 0;
}

} // namespace

void LateBlockCopies::add(const QByteArray &reply)
{
    if (reply.size() < 2)
        return;
    const int length = uint8_t(reply[0]) << 8 | uint8_t(reply[1]);
    if (reply.size() != 2 + length + 1 + 2)
        return;
    if (length != m_length) {
        m_copies.clear();
        m_length = length;
    }
    m_copies.append(reply.mid(2, length + 1));
}

bool LateBlockCopies::resolve(QByteArray &block) const
{
    if (m_copies.isEmpty())
        return false;
    const QByteArray &first = m_copies.first();
    QByteArray found;
    int readings = 0;
    for (qsizetype stray = 0; stray < first.size(); ++stray) {
        // Taking out either byte of a pair of equal ones gives the same reading.
        if (stray > 0 && first[stray] == first[stray - 1])
            continue;
        QByteArray reading = first;
        reading.remove(stray, 1);
        bool everyCopy = true;
        for (qsizetype i = 1; i < m_copies.size() && everyCopy; ++i)
            everyCopy = isReadingPlusOne(reading, m_copies[i]);
        if (!everyCopy)
            continue;
        // Equal neighbours were skipped, so a second match is a different reading; block is still
        // untouched here.
        if (++readings > 1)
            return false;
        found = reading;
    }
    if (readings != 1)
        return false;
    block.clear();
    block.append(char(m_length >> 8)).append(char(m_length & 0xFF));
    block.append(found);
    uint16_t sum = 0;
    for (char c : std::as_const(found))
        sum = uint16_t(sum + uint8_t(c));
    // A sum of 0x0123 gives 0xFEDD: data and check add up to 0 modulo 65536.
    const uint16_t check = uint16_t(-sum);
    block.append(char(check >> 8)).append(char(check & 0xFF));
    return true;
}

} // namespace kvr
