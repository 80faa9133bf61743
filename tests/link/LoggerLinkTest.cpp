#include "LinkFixture.h"
#include "link/FrameCodec.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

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

TEST_F(LoggerLinkTest, ALateAnswerToAFailedCommandIsNotTakenForTheNextOne)
{
    // The logger answers a controller read 'J' only after the program gave it
    // up (a busy logger, a stalled host). The user read 'A' that follows must
    // get the user's record, not the controller's: with a bare drain the
    // controller's bytes came as the user's and its door name became the
    // user's name.
    const QByteArray controllerRecord(116, 'C');
    const QByteArray userRecord(51, 'U');
    peer.setResponder([&](const QByteArray &frame) -> std::vector<PtyPeer::Chunk> {
        const QByteArray head = PtyPeer::frameReply() + PtyPeer::ack();
        if (frame.at(4) == 'J')
            return {{head + controllerRecord, 600}};
        return {{head + userRecord}};
    });
    QByteArray reply;
    EXPECT_FALSE(link.sendLoggerCommand(QByteArray("\x02J\x05", 3), reply, 116, 200, false));
    EXPECT_TRUE(link.sendLoggerCommand(QByteArray("\x04"
                                                  "A\x00\x71\x01",
                                                  5),
                                       reply, 51, 200, false));
    EXPECT_EQ(reply, userRecord);

    // After a success the next frame goes out at once.
    QElapsedTimer spent;
    spent.start();
    EXPECT_TRUE(link.sendLoggerCommand(QByteArray("\x04"
                                                  "A\x00\x72\x01",
                                                  5),
                                       reply, 51, 200, false));
    EXPECT_LT(spent.elapsed(), LoggerLink::LineQuietMs) << "no wait for a quiet line";

    // A frame long after a failure, with nothing come since, does not wait
    // either (a check now and then while the logger is switched off).
    peer.setResponder({});
    EXPECT_FALSE(link.sendFrame(Presence));
    QThread::msleep(LoggerLink::LineQuietMs + 100);
    peer.setResponder(answerEvery({{PtyPeer::frameReply()}}));
    spent.restart();
    EXPECT_TRUE(link.sendFrame(Presence));
    EXPECT_LT(spent.elapsed(), LoggerLink::LineQuietMs);
}

TEST_F(LoggerLinkTest, AnAnswerSecondsLateIsNotTakenForTheNextCommands)
{
    // A busy logger answers a controller read 'J' seconds after the program
    // gave it up, and answers what was asked meanwhile after it. The user
    // read 'A' that follows must still get its own record: with a quiet line
    // of 300 ms after the failure, the 'A' went out before the late answer
    // and, at 1.2 s, got nothing; later, it got the controller's bytes.
    const QByteArray controllerRecord(116, 'C');
    const QByteArray userRecord(51, 'U');
    const QByteArray userRead("\x04"
                              "A\x00\x71\x01",
                              5);
    for (const int lateMs : {1200, LoggerLink::LateAnswerMaxMs}) {
        SCOPED_TRACE(lateMs);
        peer.setResponder([&](const QByteArray &frame) -> std::vector<PtyPeer::Chunk> {
            const QByteArray head = PtyPeer::frameReply() + PtyPeer::ack();
            if (frame.at(4) == 'J')
                return {{head + controllerRecord, lateMs}};
            return {{head + userRecord}};
        });
        QByteArray reply;
        EXPECT_FALSE(link.sendLoggerCommand(QByteArray("\x02J\x05", 3), reply, 116, 200, false));
        EXPECT_TRUE(link.sendLoggerCommand(userRead, reply, 51, 200, false));
        EXPECT_EQ(reply, userRecord);
    }

    // A presence check that goes unanswered (the logger switched off) leaves
    // no such wait behind: its late answer would be a frame reply alone,
    // which no transaction takes for its acknowledgement.
    peer.setResponder({});
    EXPECT_FALSE(link.sendFrame(Presence));
    peer.setResponder(answerCommand(QByteArray("\x00\x07", 2)));
    QByteArray count;
    EXPECT_TRUE(link.sendLoggerCommand(QByteArray("\x01\x45", 2), count, 2, 200, false));
    EXPECT_EQ(count, QByteArray("\x00\x07", 2));
}

TEST_F(LoggerLinkTest, OfflineTheWindowRunsWhileALineThatNeverFallsQuietIsWaitedFor)
{
    // A wrong device or a floating receive line keeps producing bytes, so a
    // presence check after a failed one waits for a quiet line until the
    // bound. Offline too, the window must run meanwhile (the operator
    // chooses another port).
    ASSERT_FALSE(state.Online);
    EXPECT_FALSE(link.sendFrame(Presence)); // nobody answers
    std::atomic<bool> babbling{true};
    std::thread babbler([&] {
        while (babbling) {
            peer.send(QByteArray("\xAA", 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    bool ranDuringTheWait = false;
    QTimer::singleShot(300, &link, [&] { ranDuringTheWait = link.lineBusy(); });
    const int pumpsBefore = shell.pumps;
    EXPECT_FALSE(link.sendFrame(Presence));
    babbling = false;
    babbler.join();
    EXPECT_TRUE(ranDuringTheWait);
    EXPECT_GT(shell.pumps, pumpsBefore);
    EXPECT_TRUE(shell.activityHistory.isEmpty()) << "the activity counter steps only online";
}

TEST_F(LoggerLinkTest, ALineThatNeverFallsQuietDelaysTheNextFrameOnlySoLong)
{
    QByteArray reply;
    EXPECT_FALSE(link.sendLoggerCommand(Status, reply, 2, 200, false)); // nobody answers
    std::atomic<bool> babbling{true};
    std::thread babbler([&] {
        while (babbling) {
            peer.send(QByteArray("\xAA", 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    peer.clearLog();
    QElapsedTimer spent;
    spent.start();
    EXPECT_FALSE(link.sendFrame(Presence));
    const qint64 ms = spent.elapsed();
    babbling = false;
    babbler.join();
    EXPECT_EQ(peer.frames().size(), 1u) << "the frame went out all the same";
    EXPECT_GE(ms, LoggerLink::LineSettleMaxMs);
    EXPECT_LT(ms, LoggerLink::LineSettleMaxMs + 1500);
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
    // Offline the window is pumped all the same (see the test above), but
    // the counter stands still.
    QByteArray reply;
    EXPECT_FALSE(link.sendLoggerCommand(Status, reply, 15, 500, false));
    EXPECT_TRUE(shell.activityHistory.isEmpty());

    state.Online = true;
    shell.activity = QStringLiteral("39");
    const int pumpsOffline = shell.pumps;
    EXPECT_FALSE(link.sendLoggerCommand(Status, reply, 15, 500, false));
    ASSERT_GE(shell.activityHistory.size(), 2);
    EXPECT_EQ(shell.activityHistory.at(0), QStringLiteral("0"));
    EXPECT_EQ(shell.activityHistory.at(1), QStringLiteral("1"));
    EXPECT_EQ(shell.pumps - pumpsOffline, shell.activityHistory.size());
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

namespace {

TEST_F(LoggerLinkTest, ACommandDeferredDuringAWaitRunsOnceTheLineIsFree)
{
    // An operator's command clicked during a quiet wait is neither refused
    // nor run inside the wait: it runs from the event loop afterwards, alone
    // on the line, and not at all once its window is gone.
    state.Online = true;
    QObject window;
    auto gone = std::make_unique<QObject>();
    bool busySeen = false;
    int ran = 0;
    int ranForGone = 0;
    QTimer::singleShot(50, &link, [&] {
        busySeen = link.lineBusy();
        link.whenLineFree(&window, [&] {
            ++ran;
            EXPECT_FALSE(link.lineBusy());
            EXPECT_TRUE(link.sendFrame(Presence));
        });
        link.whenLineFree(gone.get(), [&] { ++ranForGone; });
    });
    QByteArray reply;
    EXPECT_FALSE(link.sendLoggerCommand(Status, reply, 15, 300, false)); // the logger is silent
    EXPECT_TRUE(busySeen);
    EXPECT_EQ(ran, 0) << "not inside the wait";
    gone.reset();
    peer.setResponder(answerEvery({{PtyPeer::frameReply()}}));
    QElapsedTimer waited;
    waited.start();
    while (ran == 0 && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(ranForGone, 0);
    EXPECT_EQ(peer.received().size(), 12); // the status frame, then the deferred ping

    // With the line free it runs at once.
    link.whenLineFree(&window, [&] { ++ran; });
    EXPECT_EQ(ran, 2);
}

} // namespace

namespace {

TEST_F(LoggerLinkTest, ACommandWaitingForTheLineShowsTheBusyDisplayUntilItRuns)
{
    // The operator sees that his click was taken: the busy display is up
    // from the click until the command starts, once however many wait, and
    // left alone when an operation already shows it.
    state.Online = true;
    QObject window;
    int busyWhenRun = -1;
    QTimer::singleShot(50, &link, [&] {
        link.whenLineFree(&window, [&] { busyWhenRun = shell.busyDepth; });
        link.whenLineFree(&window, [] {});
        EXPECT_EQ(shell.busyDepth, 1);
    });
    QByteArray reply;
    EXPECT_FALSE(link.sendLoggerCommand(Status, reply, 15, 300, false)); // the logger is silent
    EXPECT_EQ(shell.busyDepth, 1) << "still waiting after the exchange";
    QElapsedTimer waited;
    waited.start();
    while (busyWhenRun < 0 && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(busyWhenRun, 0);
    EXPECT_EQ(shell.busyStarts, 1);

    shell.beginBusy(); // an operation's own busy display
    QTimer::singleShot(50, &link, [&] { link.whenLineFree(&window, [] {}); });
    EXPECT_FALSE(link.sendLoggerCommand(Status, reply, 15, 300, false));
    waited.restart();
    while (waited.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(shell.busyDepth, 1);
    EXPECT_EQ(shell.busyStarts, 2);
    shell.endBusy(false);
}

} // namespace

namespace {

TEST_F(LoggerLinkTest, AcknowledgementWindowPerCommandCodeAndTheSilentLoggersGiveUp)
{
    // The acknowledgement read waits the code's own window for its byte (an
    // everyday command such as the count 'E' 100 ms, the logged-event
    // selection 20 500 ms) and then makes one port read with the read
    // time-out (200 + 1 ms), as every read does: an acknowledgement inside
    // that is taken, one after it fails the transaction. A silent logger is
    // given up after the frame reply's 200 ms and the same one port read.
    const QByteArray count("\x01\x45", 2);
    const QByteArray selection = QByteArray("\x0B\x14\x1F", 3) + QByteArray(9, '\xFF');
    const int portRead = LoggerLink::DefaultReadTimeoutConstantMs + 1;
    const int countWindow = FrameCodec::ackTimeoutMs('E') + portRead;
    const int selectionWindow = FrameCodec::ackTimeoutMs(20) + portRead;
    ASSERT_EQ(countWindow, 301);
    ASSERT_EQ(selectionWindow, 701);
    struct Case {
        const char *label;
        QByteArray command;
        int replyBytes;
        std::vector<PtyPeer::Chunk> answer;
        bool ok;
        int givesUpAfterMs; // at the earliest
    };
    const QByteArray two("\x00\x07", 2);
    const Case cases[] = {
        {"E, ack inside", count, 2, {{PtyPeer::frameReply()}, {"G", countWindow - 100}, {two}}, true, 0},
        {"E, ack outside",
         count,
         2,
         {{PtyPeer::frameReply()}, {"G", countWindow + 150}, {two}},
         false,
         countWindow},
        {"20, ack inside", selection, 0, {{PtyPeer::frameReply()}, {"G", selectionWindow - 100}}, true, 0},
        {"20, ack outside",
         selection,
         0,
         {{PtyPeer::frameReply()}, {"G", selectionWindow + 150}},
         false,
         selectionWindow},
        {"E, silent logger", count, 2, {}, false, LoggerLink::FrameReplyTimeoutMs + portRead},
        {"20, silent logger", selection, 0, {}, false, LoggerLink::FrameReplyTimeoutMs + portRead},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        peer.setResponder(answerEvery(c.answer));
        QElapsedTimer spent;
        spent.start();
        QByteArray reply;
        EXPECT_EQ(link.sendLoggerCommand(c.command, reply, c.replyBytes, 200, false), c.ok);
        const qint64 ms = spent.elapsed();
        if (!c.ok) {
            EXPECT_GE(ms, c.givesUpAfterMs);
            EXPECT_LT(ms, c.givesUpAfterMs + 1000) << "and not much later";
        }
        // Let the late bytes of this case arrive and be drained by the next;
        // after a silent logger, let the time its answer could still come
        // pass, so the next case's figure is its own.
        QThread::msleep(c.answer.empty() ? LoggerLink::LateAnswerMaxMs + LoggerLink::LineQuietMs : 300);
    }
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(link.isOpen());
}

} // namespace

namespace {

TEST_F(LoggerLinkTest, TheSameCommandAskedAgainWhileItWaitsRunsOnce)
{
    // F9 pressed three times during a wait is one retrieval, not three in a
    // row; another command of the same window still runs, and a port chosen
    // twice meanwhile is the last one chosen.
    state.Online = true;
    QObject window;
    int retrievals = 0;
    int others = 0;
    QList<int> chosen;
    const auto pressF9 = [&] { link.whenLineFree(&window, [&] { ++retrievals; }); };
    const auto choosePort = [&](int number) {
        link.whenLineFree(&window, [&, number] { chosen.append(number); });
    };
    QTimer::singleShot(50, &link, [&] {
        pressF9();
        choosePort(3);
        pressF9();
        link.whenLineFree(&window, [&] { ++others; });
        choosePort(7);
        pressF9();
    });
    QByteArray reply;
    EXPECT_FALSE(link.sendLoggerCommand(Status, reply, 15, 300, false)); // the logger is silent
    QElapsedTimer waited;
    waited.start();
    while (others == 0 && waited.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(retrievals, 1);
    EXPECT_EQ(others, 1);
    EXPECT_EQ(chosen, QList<int>{7});
}

} // namespace
