/*
 * Runs the event-count query against a simulated logger and checks the decoded count, with -1
 * expected when the reply is cut short.
 */
#include "link/LoggerCommands.h"
#include "LinkFixture.h"

using namespace kvr;
using namespace kvr::test;

namespace {

using LoggerCommandsTest = LinkFixture;

TEST_F(LoggerCommandsTest, QueryEventCount)
{
    struct Case {
        QByteArray answer;
        int count;
    } const cases[] = {
        {PtyPeer::frameReply() + "G" + QByteArray("\x00\x00", 2), 0},
        {PtyPeer::frameReply() + "G" + QByteArray("\x01\x02", 2), 258},
        {PtyPeer::frameReply() + "G" + QByteArray("\xFF\xFF", 2), 65535},
        {PtyPeer::frameReply(), -1}, // no acknowledgement
        {PtyPeer::frameReply() + "G" + QByteArray("\x01", 1), -1},
    };
    for (const Case &c : cases) {
        peer.setResponder(answerEvery({{c.answer}}));
        EXPECT_EQ(LoggerCommands::queryEventCount(link), c.count) << c.answer.toHex().constData();
    }
    // Three 40 bytes, length 01, command 45 and a checksum: the sum so far is 106 hex, so FA
    // brings the low byte to zero.
    EXPECT_EQ(peer.frames().front(), QByteArray::fromHex("4040400145FA"));
}

} // namespace
