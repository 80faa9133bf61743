/*
 * Converts keypad codes between text and packed nibbles, and filters and trims field text. Two
 * characters share a byte, the first in the high half; a filler nibble of 15 ends the code when it
 * is read back.
 */
#include "site/CodeText.h"

namespace kvr {

namespace {

// Nibble value of a keypad character, or 15 for anything else.
uint8_t nibbleOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return uint8_t(u - u'0');
    if (u == u'*')
        return 10;
    if (u == u'#')
        return 11;
    return 15;
}

bool isSpaceOrControl(QChar c)
{
    return c.unicode() <= 32;
}

} // namespace

QString CodeToText(const CodeBytes &code)
{
    QString text;
    for (const uint8_t byte : code) {
        for (const uint8_t nibble : {uint8_t(byte >> 4), uint8_t(byte & 0x0F)}) {
            // Bytes 0x12 0xAF give "12*": the F ends the text.
            if (nibble >= 12)
                return text;
            if (nibble == 10)
                text.append(u'*');
            else if (nibble == 11)
                text.append(u'#');
            else
                text.append(QChar(u'0' + nibble));
        }
    }
    return text;
}

bool TextToCode(const QString &text, CodeBytes &code)
{
    // The reset keeps digits of a longer earlier code from surviving. Empty text returns true, and
    // characters past the ninth are neither stored nor checked.
    code = NoCode;
    bool invalid = false;
    const int count = std::min<int>(int(text.size()), MaxCodeLength);
    for (int i = 0; i < count; ++i) {
        const uint8_t value = nibbleOf(text.at(i));
        if (value == 15)
            invalid = true;
        uint8_t &byte = code[i / 2];
        // An even place also fills the low half, so an odd length ends in filler: "1#" gives 0x1F,
        // then 0x1B.
        byte = (i % 2 == 0) ? uint8_t(value * 16 + 15) : uint8_t((byte & 0xF0) | value);
    }
    return !invalid;
}

bool IsCodeKey(QChar c)
{
    return nibbleOf(c) != 15 || c.unicode() == 8;
}

QString TrimText(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOrControl(text.at(begin)))
        ++begin;
    while (end > begin && isSpaceOrControl(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace kvr
