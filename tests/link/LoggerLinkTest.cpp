#include "LinkFixture.h"
#include "link/FrameCodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

using namespace kvr;
using namespace kvr::test;

namespace {

const QByteArray Presence("\x01\x70", 2);
const QByteArray Status("\x01\x40", 2);
const QByteArray Fetch("\x01\x46", 2);

using LoggerLinkTest = LinkFixture;

TEST_F(LoggerLinkTest, FrameReplyIsCheckedAndKeepsTheSeries)
{
    struct Case {
        QByteArray reply;
        bool ok;
    } const cases[] = {
        {QByteArray("R9z"), true},  {QByteArray("R0a"), false}, {QByteArray("R1A"), false},
        {QByteArray("Q1a"), false}, {QByteArray("R1"), false},
    };
    for (const Case &c : cases) {
        peer.setResponder(answerEvery({{c.reply}}));
        EXPECT_EQ(link.sendFrame(Presence), c.ok) << c.reply.constData();
    }
    EXPECT_EQ(link.loggerSeries(), QByteArray("9z"));
    ASSERT_FALSE(peer.frames().empty());
    EXPECT_EQ(peer.frames().front().toHex(), QByteArray("40404001 70cf").replace(' ', ""));
    EXPECT_EQ(failures, 0);
}

TEST_F(LoggerLinkTest, TransactionStepsAndReplySizes)
{
    const QByteArray data15 = QByteArray::fromHex("000102030405060708090A0B3C0D0E");
    struct Case {
        const char *what;
        QByteArray answer;
        int count;
        bool ok;
    } const cases[] = {
        {"full reply", PtyPeer::frameReply() + "G" + data15, 15, true},
        {"no reply wanted", PtyPeer::frameReply() + "G", 0, true},
        {"short reply", PtyPeer::frameReply() + "G" + data15.left(14), 15, false},
        {"wrong acknowledgement", PtyPeer::frameReply() + "X" + data15, 15, false},
        {"no acknowledgement", PtyPeer::frameReply(), 0, false},
        {"bad frame reply", QByteArray("R0b") + "G" + data15, 15, false},
    };
    for (const Case &c : cases) {
        peer.setResponder(answerEvery({{c.answer}}));
        QByteArray reply;
        EXPECT_EQ(link.sendLoggerCommand(Status, reply, c.count, 500, false), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(reply, data15.left(c.count)) << c.what;
        }
    }
}

TEST_F(LoggerLinkTest, ReplyArrivingInPiecesIsCollected)
{
    peer.setResponder(
        answerEvery({{PtyPeer::frameReply(), 20}, {"G", 30}, {"\x01", 20}, {QByteArray("\x02", 1), 30}}));
    QByteArray reply;
    EXPECT_TRUE(link.sendLoggerCommand(QByteArray("\x01\x45", 2), reply, 2, 200, false));
    EXPECT_EQ(reply, QByteArray("\x01\x02", 2));
}

TEST_F(LoggerLinkTest, SilentLoggerSendsOneFrameAndGivesUp)
{
    QByteArray reply;
    EXPECT_FALSE(link.sendLoggerCommand(QByteArray("\x01\x45", 2), reply, 2, 200, false));
    EXPECT_FALSE(link.sendFrame(Presence));
    // One 6-byte frame each, no retries.
    EXPECT_EQ(peer.received().size(), 12);
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(link.isOpen());
}

TEST_F(LoggerLinkTest, EventBlocks)
{
    QByteArray thirty(30, '\0');
    for (int i = 0; i < 30; ++i)
        thirty[i] = char(i * 7 + 1);
    QByteArray withStray = thirty;
    withStray.insert(12, '\x55');
    QByteArray ten = thirty.left(10);
    QByteArray tenWithStray = ten;
    tenWithStray.insert(4, '\x55');
    const QByteArray big(FrameCodec::MaxBlockLength, '\x11');

    struct Case {
        const char *what;
        QByteArray block;
        bool ok;
        bool late;
        int replySize;
    } const cases[] = {
        {"empty block", block({}), true, false, 4},
        {"30 data bytes", block(thirty), true, false, 34},
        {"30 announced, 31 sent", block(withStray, 30), true, true, 35},
        {"10 announced, 11 sent", block(tenWithStray, 10), false, false, 14},
        {"bad checksum, nothing late", block(thirty, 30, thirty.left(29)), false, false, 34},
        {"largest block", block(big), true, false, FrameCodec::MaxBlockLength + 4},
        {"too long for the buffer", block(big + "\x11", FrameCodec::MaxBlockLength + 1), false, false, 2},
    };
    for (const Case &c : cases) {
        peer.setResponder(answerCommand(c.block));
        QByteArray reply;
        bool late = !c.late;
        EXPECT_EQ(link.sendLoggerCommand(Fetch, reply, 2, 200, false, &late), c.ok) << c.what;
        EXPECT_EQ(late, c.late) << c.what;
        EXPECT_EQ(reply.size(), c.replySize) << c.what;
        if (c.ok) {
            EXPECT_EQ(reply, c.block.left(c.replySize)) << c.what;
        }
    }
}

TEST_F(LoggerLinkTest, LeftoversAreDrainedBeforeTheFrame)
{
    peer.send(QByteArray("R1aGjunk"));
    // Let the stale bytes reach the port's buffer first.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 50)
        QCoreApplication::processEvents();
    peer.setResponder(answerCommand(QByteArray("\x00\x07", 2)));
    QByteArray reply;
    EXPECT_TRUE(link.sendLoggerCommand(QByteArray("\x01\x45", 2), reply, 2, 200, false));
    EXPECT_EQ(reply, QByteArray("\x00\x07", 2));
    EXPECT_EQ(link.loggerSeries(), QByteArray("3b"));
}

TEST_F(LoggerLinkTest, BusyStateAndTimerAreRestored)
{
    state.Online = true; // so the wait pumps events and the shell can look
    bool busyDuring = false;
    bool timerDuring = true;
    shell.onPump = [&] {
        busyDuring = state.Busy;
        timerDuring = shell.timerEnabled;
    };
    peer.setResponder(answerEvery({{PtyPeer::frameReply() + "G"}}));
    link.close();

    struct Case {
        bool showBusy;
        bool hourglassAlready;
        bool timerBefore;
        int busyStarts;
    } const cases[] = {
        {true, false, true, 1},
        {true, true, true, 0}, // an outer operation owns the busy state
        {false, false, false, 0},
    };
    for (const Case &c : cases) {
        // A fresh link ticks (and so pumps) at its first wait.
        LoggerLink fresh(state, shell, clock);
        fresh.setPortName(peer.path());
        ASSERT_TRUE(fresh.open());
        shell.busyStarts = 0;
        shell.busyDepth = c.hourglassAlready ? 1 : 0;
        shell.timerEnabled = c.timerBefore;
        busyDuring = false;
        timerDuring = true;
        QByteArray reply;
        EXPECT_TRUE(fresh.sendLoggerCommand(Status, reply, 0, 0, c.showBusy));
        EXPECT_TRUE(busyDuring);
        EXPECT_FALSE(timerDuring);
        EXPECT_EQ(shell.busyStarts, c.busyStarts);
        EXPECT_EQ(shell.busyDepth, c.hourglassAlready ? 1 : 0);
        EXPECT_EQ(shell.timerEnabled, c.timerBefore);
        EXPECT_FALSE(state.Busy);
    }
}

TEST_F(LoggerLinkTest, ActivityCounterStepsOnlyWhileOnline)
{
    QByteArray reply;
    EXPECT_FALSE(link.sendLoggerCommand(Status, reply, 15, 500, false));
    EXPECT_EQ(shell.pumps, 0);
    EXPECT_TRUE(shell.activityHistory.isEmpty());

    state.Online = true;
    shell.activity = QStringLiteral("39");
    EXPECT_FALSE(link.sendLoggerCommand(Status, reply, 15, 500, false));
    ASSERT_GE(shell.activityHistory.size(), 2);
    EXPECT_EQ(shell.activityHistory.at(0), QStringLiteral("0"));
    EXPECT_EQ(shell.activityHistory.at(1), QStringLiteral("1"));
    EXPECT_EQ(shell.pumps, shell.activityHistory.size());
}

TEST_F(LoggerLinkTest, UnpluggedAdapterClosesThePortAndReportsOnce)
{
    peer.setResponder(answerEvery({{PtyPeer::frameReply()}}));
    ASSERT_TRUE(link.sendFrame(Presence));
    peer.unplug();
    EXPECT_FALSE(link.sendFrame(Presence));
    EXPECT_FALSE(link.isOpen());
    EXPECT_FALSE(link.sendFrame(Presence));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 50)
        QCoreApplication::processEvents();
    EXPECT_EQ(failures, 1);
}

TEST_F(LoggerLinkTest, UnplugWhileIdleIsReportedFromTheEventLoop)
{
    peer.unplug();
    QElapsedTimer t;
    t.start();
    while (failures == 0 && t.elapsed() < 2000)
        QCoreApplication::processEvents();
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(link.isOpen());
}

} // namespace

namespace {

TEST_F(LoggerLinkTest, ACommandStartedDuringAWaitFailsWithoutTouchingTheLine)
{
    // The silent logger keeps the first command waiting while the window is
    // pumped; a menu command arriving then must not send a second frame.
    state.Online = true;
    bool nestedResult = true;
    bool nestedRan = false;
    QTimer::singleShot(50, &link, [&] {
        nestedRan = true;
        nestedResult = link.sendFrame(Presence);
    });
    QByteArray reply;
    EXPECT_FALSE(link.sendLoggerCommand(Status, reply, 15, 500, false));
    EXPECT_TRUE(nestedRan);
    EXPECT_FALSE(nestedResult);
    EXPECT_EQ(peer.received().size(), 6); // the status frame alone
    link.sendFrame(Presence);             // the line is free again afterwards
    EXPECT_EQ(peer.received().size(), 12);
}

} // namespace
