/*
 * Checks the Windows-1252 conversion in both directions, including characters without a byte of
 * their own.
 */
#include "common/Cp1252.h"

#include <gtest/gtest.h>

using namespace kvr;

TEST(Cp1252, RoundTripsEveryDefinedByte)
{
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        EXPECT_EQ(cp1252::encode(cp1252::decode(one)), one) << b;
    }
}

TEST(Cp1252, MapsTheWindowsRangeAndReplacesTheRest)
{
    EXPECT_EQ(cp1252::decode(QByteArray("\x80\x9f\xe9", 3)), QStringView(u"\u20AC\u0178\u00E9").toString());
    // U+0416 becomes one '?'; the last character takes two UTF-16 units and becomes two.
    EXPECT_EQ(cp1252::encode(QStringView(u"\u20AC\u00FC\u0416\U0001F600").toString()),
              QByteArray("\x80\xfc???", 5));
}
