/*
 * Checks the framing rules of the serial protocol with literal bytes: building command frames,
 * judging the short frame reply, choosing how long to wait for an acknowledgement, and verifying
 * the checksum of a data block. The codec functions are static and keep nothing between calls, so
 * each table row stands alone.
 */
#include "link/FrameCodec.h"

#include <gtest/gtest.h>

using namespace kvr;

namespace {

// fromHex skips characters that are not hex digits, so the blanks in the tables only group the
// bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

TEST(FrameCodec, BuildsFramesThatSumToZero)
{
    // A frame is three 40 bytes, the command and one checksum byte. For 01 40 the sum is C0 + 01 +
    // 40 = 101, so FF brings it to 200, which is 0 modulo 256.
    struct Case {
        const char *command;
        const char *frame;
    } const cases[] = {
        {"0140", "40404001 40FF"},
        {"0170", "40404001 70CF"},
        {"0145", "40404001 45FA"},
        {"0210 05", "40404002 1005 29"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FrameCodec::buildFrame(hex(c.command)).toHex(), hex(c.frame).toHex()) << c.command;

    // The largest frame: a controller record command, N = 116, 121 bytes.
    QByteArray command(117, '\x5A');
    // The first byte counts those after it: 116 plus itself makes 117, and three lead bytes and
    // the checksum make 121.
    command[0] = char(116);
    command[1] = char(21);
    const QByteArray frame = FrameCodec::buildFrame(command);
    ASSERT_EQ(frame.size(), 121);
    int sum = 0;
    for (char c : frame)
        sum += uint8_t(c);
    EXPECT_EQ(sum % 256, 0);
}

TEST(FrameCodec, RefusesUnusableCommandBuffers)
{
    EXPECT_TRUE(FrameCodec::buildFrame({}).isEmpty());
    EXPECT_TRUE(FrameCodec::buildFrame(hex("0040")).isEmpty());    // N = 0
    EXPECT_TRUE(FrameCodec::buildFrame(hex("0310 01")).isEmpty()); // shorter than N says
}

TEST(FrameCodec, ChecksFrameReplies)
{
    // The rows sit on the edges of the accepted ranges: 31 to 39 for the second byte and 61 to 7A
    // for the third, with 30, 3A, 41 and 7B just outside. The length must be exactly three.
    struct Case {
        const char *reply;
        bool valid;
    } const cases[] = {
        {"523161", true}, {"52397A", true},    {"523061", false}, {"523141", false}, {"513161", false},
        {"5231", false},  {"52316100", false}, {"523A61", false}, {"52317B", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FrameCodec::isValidFrameReply(hex(c.reply)), c.valid) << c.reply;
}

TEST(FrameCodec, AcknowledgementWindowsByCode)
{
    // Codes 15, 24 and 148 lie right beside the listed groups and show that the groups do not
    // spill over into the 100 ms default.
    struct Case {
        int code;
        int ms;
    } const cases[] = {{16, 500},   {20, 500},   {17, 200},   {18, 200},   {19, 200},   {21, 2000},
                       {22, 2000},  {145, 2000}, {146, 2000}, {147, 2000}, {23, 10000}, {0x40, 100},
                       {0x46, 100}, {0x71, 100}, {15, 100},   {24, 100},   {148, 100}};
    for (const Case &c : cases)
        EXPECT_EQ(FrameCodec::ackTimeoutMs(uint8_t(c.code)), c.ms) << c.code;
}

TEST(FrameCodec, BlockChecksums)
{
    // L = 0 with checksum 00 00 is a valid empty block.
    EXPECT_TRUE(FrameCodec::blockChecksumOk(hex("0000 0000"), 0));
    // Data 01 02 03 sums to 6; FFFA brings it to 0 mod 65536.
    EXPECT_TRUE(FrameCodec::blockChecksumOk(hex("0003 010203 FFFA"), 3));
    // One too many: the total is 65537, which leaves 1.
    EXPECT_FALSE(FrameCodec::blockChecksumOk(hex("0003 010203 FFFB"), 3));
    EXPECT_FALSE(FrameCodec::blockChecksumOk(hex("0003 010203 FF"), 3)); // short
    // One stray byte among the data: the checksum sits one byte later.
    EXPECT_TRUE(FrameCodec::lateBlockChecksumOk(hex("0003 01020304 FFF6"), 3));
    // No stray byte came, so a checksum read one place later would run past the end of the block.
    EXPECT_FALSE(FrameCodec::lateBlockChecksumOk(hex("0003 010203 FFFA"), 3));
    // The length is sent high byte first: 1 * 256 + 2.
    EXPECT_EQ(FrameCodec::blockLength(hex("0102")), 258);
    EXPECT_FALSE(FrameCodec::lateRetryAllowed(10));
    EXPECT_TRUE(FrameCodec::lateRetryAllowed(11));
}

} // namespace
