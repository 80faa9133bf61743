// The logger's side of the frame protocol: which frames it answers, with
// what, and how long each reply is.
#include "ModelHarness.h"

#include <gtest/gtest.h>

using namespace kvr::sim;
using namespace kvr::sim::test;

namespace {

// Drives a logger model in memory with single frames and compares the bytes it sends back. An
// answer comes in stages: "R3b" for a well-formed frame, then "G" for a command that is
// acknowledged, then the data. The first tests run a table of valid commands and check the
// checksum trailers, the middle ones send broken frames and refused payloads, and the last ones
// set a value and read it back. Time in the model moves only when a test changes it.
struct CommandCase {
    const char *name;
    quint8 code;
    QByteArray payload;
    int replySize; // data bytes after the acknowledgement; -1 = bare frame (frame reply only)
};

// The slot goes first, high byte before low, so 799 becomes 03 1F. With the 49-byte record behind
// it the payload is 51 bytes.
QByteArray userCommand(int slot)
{
    QByteArray p = bytes({slot >> 8, slot & 0xFF});
    p += SimSite().userRecord(0);
    return p;
}

QByteArray controllerCommand(int slot)
{
    return QByteArray(1, char(slot)) + SimSite::demo().controllerRecord(0);
}

// The bulk sizes are records plus a two-byte trailer: 39202 is 800 users of 49 bytes plus 2, and
// 914 is 8 controllers of 114 bytes plus 2.
const CommandCase commands[] = {
    {"clock", 16, bytes({0x09, 0x07, 0x14, 0x05, 0x03, 0x24, 0x02}), 0},
    {"clock with rules", 16, bytes({0x09, 0x07, 0x14, 0x05, 0x03, 0x24, 0x02, 0x80, 3, 5, 0x00, 10, 4, 60}),
     0},
    {"user to logger and controllers", 17, userCommand(5), 24},
    {"user to logger", 18, userCommand(799), 0},
    {"event mask", 20, bytes({0xE0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0},
    {"controller to logger", 21, controllerCommand(7), 0},
    {"controller to logger and controller", 22, controllerCommand(0), 3},
    {"rewind", 23, bytes({0, 30, 12, 1, 2, 24}), 0},
    {"status", 0x40, {}, 15},
    {"one user", 0x41, bytes({0x03, 0x1F, 1}), 51},
    {"all users", 0x42, {}, 39202},
    {"event count", 0x45, {}, 2},
    {"acknowledge block", 0x47, {}, 0},
    {"settings", 0x49, {}, 12},
    {"one controller", 0x4A, bytes({7}), 116},
    {"all controllers", 0x4B, {}, 914},
    {"upload", 0x71, bytes({1}), 3},
    {"reprogram", 0x72, bytes({1}), 3},
    {"presence", 0x70, {}, -1},
    {"clear events", 0x92, {}, -1},
};

} // namespace

TEST(FrameProtocol, EveryCommandGetsItsReplyAckAndSize)
{
    for (const CommandCase &c : commands) {
        // A new model for each row, so a clock, mask or rewind set by one command cannot change
        // the answer to the next.
        Model m;
        const QByteArray out = m.send(c.code, c.payload);
        // The whole answer is compared here, so a stray "G" or data byte after the frame reply
        // fails the case.
        if (c.replySize < 0) {
            EXPECT_EQ(out, QByteArrayLiteral("R3b")) << c.name;
            continue;
        }
        // ASSERT leaves the test function, so one answer that is too short also ends the remaining
        // rows.
        ASSERT_GE(out.size(), 4) << c.name;
        EXPECT_EQ(out.left(4), QByteArrayLiteral("R3bG")) << c.name;
        EXPECT_EQ(out.size() - 4, c.replySize) << c.name;
    }
}

TEST(FrameProtocol, EventBlockIsLengthThenChecksummedData)
{
    Model m;
    // This empty block is never acknowledged, yet the next 'F' must deliver the events stored
    // since.
    const QByteArray empty = m.data('F');
    EXPECT_EQ(empty, bytes({0, 0, 0, 0})); // L = 0, checksum 00 00
    for (int i = 0; i < 3; ++i)
        m.storeRaw(bytes({0x00, 0x00, 0x00, i, 0x49, 0x01, 1, 2, 3, 0}));
    const QByteArray block = m.data('F');
    ASSERT_EQ(block.size(), 2 + 30 + 2);
    EXPECT_EQ(block.left(2), bytes({0, 30}));
    // The trailer makes the 16-bit sum of the data come to zero; the length bytes are not counted.
    // Data summing to 243 would need FF 0D, because 243 + 65293 = 65536.
    EXPECT_EQ(quint16(sum16(block.mid(2, 30)) + quint16(quint8(block[32]) << 8 | quint8(block[33]))), 0);
}

TEST(FrameProtocol, BulkRepliesCarryAComplementTrailer)
{
    Model m;
    for (const auto &[code, payload] :
         {std::pair{quint8('A'), bytes({0, 3, 1})}, std::pair{quint8('B'), QByteArray()},
          std::pair{quint8('J'), bytes({2})}, std::pair{quint8('K'), QByteArray()}}) {
        const QByteArray d = m.data(code, payload);
        // data() returns an empty array when the answer lacks "R3bG"; stopping here keeps the
        // trailer indexes below in range.
        ASSERT_GT(d.size(), 2);
        // The casts to quint8 matter where char is signed: a byte of 0x80 or more would otherwise
        // be sign-extended and spoil the combined value.
        const quint16 trailer = quint16(quint8(d[d.size() - 2]) << 8 | quint8(d[d.size() - 1]));
        EXPECT_EQ(quint16(sum16(d.chopped(2)) + trailer), 0) << char(code);
    }
}

TEST(FrameProtocol, InvalidFramesGetNoAnswer)
{
    QByteArray badSum = FrameParser::build(0x70);
    badSum[badSum.size() - 1] = char(badSum.back() + 1);
    const QByteArray cases[] = {
        badSum,
        bytes({0x40, 0x40, 0x40, 0x00, 0x70, 0x50}), // N = 0
        FrameParser::build(0x45).chopped(1),         // checksum missing
        bytes({0x40, 0x40, 0x01, 0x70, 0xCF}),       // two sync bytes only
        QByteArrayLiteral("hello, logger\r\n"),
    };
    for (const QByteArray &c : cases) {
        Model m;
        // Printed as hex because the frames hold zero bytes, which would cut a C string short.
        EXPECT_TRUE(m.raw(c).isEmpty()) << c.toHex().constData();
    }
}

TEST(FrameProtocol, UnknownCodeOrWrongPayloadGetsTheFrameReplyOnly)
{
    // These frames are well formed, so each earns "R3b", but the command is refused and no "G"
    // follows. Slots count from 0, which makes 0x0320 the first one past 799. Clock fields are
    // BCD, while the rewind date is plain binary. The last row is one byte short of the 51 a user
    // command needs.
    const std::pair<quint8, QByteArray> cases[] = {
        {0x99, {}},                                              // no such command
        {'A', bytes({0x03, 0x20, 1})},                           // user 800
        {'J', bytes({8})},                                       // controller 9
        {'E', bytes({0})},                                       // payload where there is none
        {16, bytes({0x60, 0x07, 0x14, 0x05, 0x03, 0x24, 0x02})}, // 60 seconds
        {16, bytes({0x09, 0x07, 0x14, 0x31, 0x02, 0x24, 0x02})}, // 31 February
        {23, bytes({0, 0, 0, 1, 13, 24})},                       // month 13
        {17, QByteArray(50, '\0')},                              // short user command
    };
    for (const auto &[code, payload] : cases) {
        Model m;
        EXPECT_EQ(m.send(code, payload), QByteArrayLiteral("R3b")) << int(code);
    }
}

TEST(FrameProtocol, FramesAreFoundAcrossChunksNoiseAndBrokenStarts)
{
    Model m;
    const QByteArray ping = FrameParser::build(0x70);
    // Split byte by byte.
    QByteArray out;
    // The parser has to keep its partial frame between calls; exactly one reply also shows that no
    // prefix was answered early.
    for (char b : ping)
        out += m.raw(QByteArray(1, b));
    EXPECT_EQ(out, QByteArrayLiteral("R3b"));
    // Two in one read, with noise and a stray sync byte before them.
    EXPECT_EQ(m.raw(QByteArray(QByteArrayLiteral("\x01\x02@") + ping + FrameParser::build(0x45))),
              QByteArrayLiteral("R3bR3bG") + bytes({0, 0}));
    // A frame that never finishes does not swallow the good one behind it.
    EXPECT_EQ(m.raw(bytes({0x40, 0x40, 0x40, 0x40})), QByteArray());
    // The fourth 0x40 above can be taken for a length of 64. The ping must still be answered at
    // once, not held as part of that longer frame.
    EXPECT_EQ(m.raw(ping), QByteArrayLiteral("R3b"));
    // A half frame forgotten after a quiet spell.
    m.raw(ping.left(3));
    m.now += FrameParser::StaleAfterMs + 1;
    m.device.advanceTo(m.now);
    // The tail has no sync bytes of its own. Had the first three bytes been kept, it would have
    // completed the frame and drawn "R3b".
    EXPECT_EQ(m.raw(ping.mid(3)), QByteArray());
    EXPECT_EQ(m.raw(ping), QByteArrayLiteral("R3b"));
}

TEST(FrameProtocol, SeriesIsConfigurable)
{
    Model m;
    EXPECT_TRUE(m.device.setSeries("9z"));
    // Uses send(), since data() recognises only answers that start with "R3bG".
    EXPECT_EQ(m.send(0x70), QByteArrayLiteral("R9z"));
    // Refused in turn: digit 0, a capital letter, a missing letter, and a digit in the letter's
    // place. The earlier "9z" must survive them.
    for (const char *bad : {"0a", "9Z", "1", "12"})
        EXPECT_FALSE(m.device.setSeries(bad)) << bad;
    EXPECT_EQ(m.device.series(), QByteArrayLiteral("9z"));
}

TEST(FrameProtocol, StatusBlockCarriesTheDaylightSavingOffsetAtByte12)
{
    Model m;
    EXPECT_EQ(quint8(m.data(0x40).at(12)), 60); // until told otherwise
    m.send(16, bytes({0x00, 0x00, 0x12, 0x01, 0x07, 0x24, 0x01, 0x80, 3, 5, 0x00, 10, 3, 120}));
    const QByteArray status = m.data(0x40);
    EXPECT_EQ(quint8(status.at(12)), 120);
    EXPECT_EQ(status.left(6), bytes({0x00, 0x00, 0x12, 0x01, 0x07, 0x24})); // the clock, BCD
}

TEST(FrameProtocol, SettingsReplyHoldsTheEventMaskAtByte0)
{
    Model m;
    EXPECT_EQ(quint8(m.data('I').at(0)), 0xFF);
    // F7 clears one bit of the first byte, so the reply can only match if the mask was really
    // stored.
    m.send(20, bytes({0xF7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(quint8(m.data('I').at(0)), 0xF7);
}
