/*
 * Pins down the byte form of a controller record, then the fetch that reads one record from the
 * logger into a site slot. The record tests compare encoder and decoder with fixed bytes. The
 * fetch test builds its reply with the same encoder and plays it through a scripted channel, so it
 * leans on the layout checked before it.
 */
#include "site/ScriptedLoggerChannel.h"

#include "common/Cp1252.h"
#include "controllers/LoggerControllerFetch.h"
#include "controllers/LoggerControllerRecord.h"
#include "site/SiteDataFile.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

TEST(LoggerControllerRecord, TypeByteCoding)
{
    // For types 1 to 6 the high nibble is (type - 1) % 2 and the low nibble (type - 1) / 2: type 6
    // gives 1 and 2, hence 0x12. Type 0 stands outside this rule.
    const struct {
        uint8_t type;
        uint8_t byte;
    } types[] = {{0, 0xF0}, {1, 0x00}, {2, 0x10}, {3, 0x01}, {4, 0x11}, {5, 0x02}, {6, 0x12}};
    for (const auto &t : types) {
        EXPECT_EQ(LoggerControllerRecord::encodeType(t.type), t.byte) << int(t.type);
        EXPECT_EQ(LoggerControllerRecord::decodeType(t.byte), t.type) << int(t.type);
    }
    // Anything beyond model 1 or series 3 is no controller.
    for (const uint8_t b : {0x03, 0x20, 0x13, 0x2F, 0xFF, 0xF0})
        EXPECT_EQ(LoggerControllerRecord::decodeType(b), 0) << int(b);
}

// The first door name fills its field to the last byte, and both names hold a character outside
// ASCII, so a UTF-8 encoding would break the lengths.
ControllerStruct sample()
{
    ControllerStruct c;
    c.Type = 4;
    c.AuxByte = 0x5A;
    c.ManagementCode = {0x12, 0x3F, 0xFF, 0xFF, 0xFF};
    c.Door1Name = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234é"_s; // 32 characters
    c.Door2Name = u"Back €"_s;
    for (int i = 0; i < SettingsSize; ++i)
        c.Settings[i] = uint8_t(0xC0 + i);
    return c;
}

TEST(LoggerControllerRecord, WireLayoutBothWays)
{
    const ControllerStruct c = sample();
    const QByteArray wire = LoggerControllerRecord::encode(c);
    ASSERT_EQ(wire.size(), LoggerControllerRecord::Size);
    EXPECT_EQ(wire.left(7), QByteArray::fromHex("115a123fffffff"));
    EXPECT_EQ(wire.mid(7, 32), cp1252::encode(c.Door1Name)); // no terminator
    EXPECT_EQ(wire.mid(39, 32), QByteArray("Back \x80", 6) + QByteArray(26, '\0'));
    EXPECT_EQ(wire.mid(71), QByteArray(reinterpret_cast<const char *>(c.Settings.data()), SettingsSize));
    EXPECT_EQ(LoggerControllerRecord::decode(wire), c);

    ControllerStruct none = c;
    none.Type = 0;
    EXPECT_EQ(uint8_t(LoggerControllerRecord::encode(none).at(0)), 0xF0);
    EXPECT_EQ(LoggerControllerRecord::decode(LoggerControllerRecord::encode(none)), none);
}

TEST(LoggerControllerFetch, SetsTheSlotOrFailsSilently)
{
    SiteData site;
    SiteDataFile::setDefaults(site);
    const ControllerStruct before = site.Controllers[6];
    test::ScriptedLoggerChannel channel;
    LoggerControllerFetch fetch(channel, site);
    // Two bytes follow the record in a reply; the slot must still equal the sample, so they are
    // not part of it.
    const QByteArray reply = LoggerControllerRecord::encode(sample()) + QByteArray("\1\2", 2);

    const struct {
        const char *name;
        test::ScriptedLoggerChannel::Answer answer;
        bool failed;
    } cases[] = {{"no answer", {false, {}}, true},
                 {"short reply", {true, reply.left(100)}, true},
                 {"whole reply", {true, reply}, false}};
    // The failing cases come first, while the slot still holds its defaults; after the whole reply
    // it would no longer equal the earlier copy.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        channel.answers = {c.answer};
        channel.calls.clear();
        EXPECT_EQ(fetch.FetchLoggerController(6), !c.failed);
        ASSERT_EQ(channel.calls.size(), 1);
        EXPECT_EQ(channel.calls[0].command, QByteArray("\2J\6", 3));
        EXPECT_EQ(channel.calls[0].count, 116);
        EXPECT_EQ(channel.calls[0].firstByteTimeoutMs, 200);
        EXPECT_FALSE(channel.calls[0].showBusy);
        EXPECT_EQ(site.Controllers[6], c.failed ? before : sample());
    }
    EXPECT_FALSE(fetch.FetchLoggerController(8)); // no such slot: nothing asked
    // The one call is left from the last pass of the loop, which clears the list at its start.
    EXPECT_EQ(channel.calls.size(), 1);
}

} // namespace
} // namespace kvr
