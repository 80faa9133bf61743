// The one-second tick as the program runs it: EventsTimerTick over the real
// connection and serial link, a scripted logger on a pseudo-terminal.
#include "../link/FakeConnectionView.h"
#include "../link/LinkFixture.h"
#include "DecoderTestSite.h"
#include "support/ConnectionTick.h"
#include "support/FakeMessageService.h"

#include "collection/EventDecoder.h"
#include "collection/EventRetriever.h"
#include "collection/EventsTimerTick.h"
#include "link/LoggerConnection.h"

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

using namespace kvr;
using namespace kvr::test;

namespace {

class TickOnTheLine : public ::testing::Test {
protected:
    TickOnTheLine()
    {
        scanner.entries = {FakePortScanner::entry(100, peer.path())};
        peer.setResponder([this](const QByteArray &frame) -> std::vector<PtyPeer::Chunk> {
            const auto code = uint8_t(frame.at(4));
            if (silent)
                return {};
            switch (code) {
            case 0x70:
                return {{PtyPeer::frameReply(), pingDelayMs.load()}};
            case 0x40:
                return {{PtyPeer::frameReply() + PtyPeer::ack() + QByteArray(15, '\0')}};
            case 'E': // one event waits, handed out in one block
                waiting = 1;
                return {{PtyPeer::frameReply() + PtyPeer::ack() + QByteArray("\x00\x01", 2)}};
            case 'F':
                return {
                    {PtyPeer::frameReply() + PtyPeer::ack() + block(waiting > 0 ? record : QByteArray())}};
            case 'G':
                waiting = 0;
                return {{PtyPeer::frameReply() + PtyPeer::ack()}};
            default:
                return {{PtyPeer::frameReply()}};
            }
        });
        state.AutoCheckTime = 3;
        connection.refreshPortList();
        connection.openLoggerPort(100, true, false);
    }

    QString frames()
    {
        QString s;
        const std::vector<QByteArray> all = peer.frames();
        for (size_t i = seen; i < all.size(); ++i)
            s += QLatin1Char(uint8_t(all[i].at(4)) == 0x70 ? 'p' : all[i].at(4));
        seen = all.size();
        return s;
    }

    std::atomic<bool> silent{false};
    std::atomic<int> waiting{0};
    std::atomic<int> pingDelayMs{0};
    QByteArray record = [] {
        const auto raw = rawRecord({0xF0, 0xFF, 0, 0, 0, 0});
        return QByteArray(reinterpret_cast<const char *>(raw.data()), raw.size());
    }();
    size_t seen = 0;

    AppState state;
    ObservingShell shell;
    SystemClock clock;
    FakeMessageService messages;
    FakeConnectionView view;
    FakePortScanner scanner;
    PtyPeer peer;
    LoggerLink link{state, shell, clock};
    LoggerConnection connection{state, link, scanner, view, messages, shell};
    ConnectionTick adapter{connection};
    std::unique_ptr<SiteData> site = makeDecoderSite();
    FakeSiteSync sync;
    EventDecoder decoder{*site, sync};
    int logged = 0;
    EventRetriever retriever{link, shell, decoder, [this](const EventStruct &) { ++logged; }};
    EventsTimerTick tick{state, shell, adapter, link, retriever};
};

TEST_F(TickOnTheLine, PingsAndChecksOnTheLine)
{
    ASSERT_TRUE(state.Online);
    frames();
    // Just online: the count is due at once and the first fetch is one quiet
    // block; then pings until the count is due again, and a normal fetch
    // that ends with the empty block.
    const char *const expected[] = {"EFG", "p", "p", "EFGFG", "p"};
    for (const char *e : expected) {
        tick.onTick(true);
        EXPECT_EQ(frames(), QString::fromLatin1(e));
    }
    EXPECT_EQ(logged, 2);
    EXPECT_EQ(shell.busyStarts, 1) << "the normal fetch shows the busy state";
    EXPECT_TRUE(shell.timerEnabled);
    EXPECT_EQ(view.actions(), QStringList{QStringLiteral("Online")});

    // The logger stops answering: the next ping takes the connection offline.
    silent = true;
    tick.onTick(true);
    EXPECT_EQ(frames(), QStringLiteral("p"));
    EXPECT_FALSE(state.Online);
    EXPECT_EQ(view.actions(), (QStringList{QStringLiteral("Online"), QStringLiteral("Offline")}));
}

TEST_F(TickOnTheLine, ATickDuringAnotherExchangesWaitSkipsItsTurn)
{
    // A log-in's presence check waits for a slow answer; the timer fires
    // while the wait pumps. Its own ping would be refused by the link: the
    // tick must not take that for a dead logger.
    ASSERT_TRUE(state.Online);
    frames();
    state.AutoCheckCount = 0;
    pingDelayMs = 150;
    QThread::msleep(LoggerLink::ActivityTickMs + 10); // the wait's first pump is due at once
    int ticks = 0;
    shell.onPump = [&] {
        if (ticks++ == 0)
            tick.onTick(true);
    };
    connection.checkPresence();
    shell.onPump = nullptr;
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(frames(), QStringLiteral("p")) << "the log-in's ping alone";
    EXPECT_TRUE(state.Online);
    EXPECT_EQ(view.actions(), QStringList{QStringLiteral("Online")}) << "no Offline/Online pair";
    EXPECT_EQ(state.AutoCheckCount, 0);
}

} // namespace
