#pragma once
#include "site/SiteData.h"

#include <QString>

namespace kvr {

// Keypad codes as text ("0"-"9", "*", "#", up to 9 characters) and in their
// 5-byte nibble form (10 = *, 11 = #, 15 = filler).
inline constexpr int MaxCodeLength = 9;

// Nibble by nibble, high half first; the first nibble of 12 or more ends it.
QString CodeToText(const CodeBytes &code);

// Writes the code bytes of the first 9 characters; returns true when all of
// them are keypad characters. One that is not is stored as filler, so
// CodeToText of the result stops there.
[[nodiscard]] bool TextToCode(const QString &text, CodeBytes &code);

// Code fields let only keypad characters and backspace (8) through.
bool IsCodeKey(QChar c);

// Trimming of names and fields: leading and trailing characters with codes up
// to 32 (blanks and control characters) go.
QString TrimText(const QString &text);

} // namespace kvr
