/*
 * Drives the timer tick against a scripted logger channel and a fake connection, and checks which
 * steps it takes and in what order. The connection, the channel and the retriever's log callback
 * append to one shared trace, so pings, commands and logged events can be compared as a single
 * string. The tick counts towards AutoCheckTime in the AppState; once there and online it asks how
 * many events wait and fetches them, otherwise it pings. The last two tests cover the rules of the
 * auto check menu and its interval without a channel.
 */
#include "DecoderTestSite.h"
#include "RetrieverFakeChannel.h"
#include "support/FakeShell.h"

#include "collection/AutoCheck.h"
#include "collection/EventDecoder.h"
#include "collection/EventRetriever.h"
#include "collection/EventsTimerTick.h"
#include "common/AppState.h"

#include <gtest/gtest.h>

using namespace kvr;
using namespace kvr::test;

namespace {

// Answers from plain fields a test sets beforehand. A ping leaves online alone, so "p on" in a
// trace shows that the tick itself passed the answer on to setLoggerOnline.
class FakeConnection : public TickConnection {
public:
    explicit FakeConnection(QStringList &trace) : m_trace(trace) {}
    bool refreshPortList() override { return portsChanged; }
    bool isOnline() const override { return online; }
    bool isPortOpen() const override { return portOpen; }
    void checkForKVR1() override { m_trace.append(QStringLiteral("check")); }
    bool pingLogger() override
    {
        m_trace.append(QStringLiteral("p"));
        return pingAnswers;
    }
    void setLoggerOnline(bool on) override
    {
        m_trace.append(on ? QStringLiteral("on") : QStringLiteral("off"));
        online = on;
    }

    bool portsChanged = false;
    bool online = true;
    bool portOpen = true;
    bool pingAnswers = true;

private:
    QStringList &m_trace;
};

class Tick : public ::testing::Test {
protected:
    Tick()
        : site(makeDecoderSite()), decoder(*site, sync), channel(trace), connection(trace),
          retriever(channel, shell, decoder,
                    [this](const EventStruct &) { trace.append(QStringLiteral("log")); }),
          tick(state, shell, connection, channel, retriever)
    {
        state.AutoCheckTime = 5;
        state.AutoCheckCount = 0;
        state.CameOnline = false;
        // ORed over the channel calls, so one call made with the timer running leaves the flag set
        // for the rest of the test.
        channel.onCall = [this] { timerSeenEnabled |= shell.timerEnabled; };
    }

    std::string run(int ticks, bool autoCheck = true)
    {
        trace.clear();
        for (int i = 0; i < ticks; ++i)
            tick.onTick(autoCheck);
        return trace.join(u' ').toStdString();
    }

    static ScriptedChannel::Reply count(int n)
    {
        return {true, QByteArray{}.append(char(n >> 8)).append(char(n)), false};
    }
    static QByteArray oneRecord()
    {
        const auto raw = rawRecord({0xF0, 0xFF, 0, 0, 0, 0});
        return QByteArray(reinterpret_cast<const char *>(raw.data()), raw.size());
    }

    // Members are built in this order: trace, state, site, sync and shell must stand before the
    // objects that are given references to them.
    QStringList trace;
    AppState state;
    std::unique_ptr<SiteData> site;
    FakeSiteSync sync;
    EventDecoder decoder;
    FakeShell shell;
    ScriptedChannel channel;
    FakeConnection connection;
    EventRetriever retriever;
    EventsTimerTick tick;
    bool timerSeenEnabled = false;
};

// The count reaches AutoCheckTime at the fifth tick and starts again from 0. With two events
// waiting, the fetch goes on until an empty block comes, which is answered with 'G' as well.
TEST_F(Tick, PingsOnFourTicksAndAsksForTheCountOnTheFifth)
{
    channel.script['E'] = {count(0), count(2)};
    channel.script['F'] = {ScriptedChannel::block(oneRecord()), ScriptedChannel::block({})};
    EXPECT_EQ(run(5), "p on p on p on p on E"); // no waiting events: no 'F'
    EXPECT_EQ(state.AutoCheckCount, 0);
    EXPECT_EQ(run(5), "p on p on p on p on E F G log F G");
    EXPECT_FALSE(timerSeenEnabled);
    EXPECT_TRUE(shell.timerEnabled);
}

// Nine events are reported waiting, yet the first fetch ends after one block and without a busy
// display. It clears CameOnline, so the check five ticks later reads on to the empty block.
TEST_F(Tick, FirstFetchAfterComingOnlineIsOneQuietBlock)
{
    state.CameOnline = true;
    state.AutoCheckCount = state.AutoCheckTime; // as set when the link came online
    channel.script['E'] = {count(9), count(9)};
    channel.script['F'] = {ScriptedChannel::block(oneRecord()), ScriptedChannel::block(oneRecord()),
                           ScriptedChannel::block({})};
    EXPECT_EQ(run(1), "E F G log");
    EXPECT_EQ(shell.busyStarts, 0);
    EXPECT_FALSE(state.CameOnline);
    EXPECT_EQ(run(5), "p on p on p on p on E F G log F G");
    EXPECT_EQ(shell.busyStarts, 1);
}

// The count returns to 0 although the query failed, so the next try comes a full interval later
// and not at the next tick.
TEST_F(Tick, FailedCountQuerySkipsTheCheckButRestartsTheCount)
{
    state.AutoCheckCount = 4;
    channel.script['E'] = {{false, {}, false}};
    EXPECT_EQ(run(1), "E");
    EXPECT_EQ(state.AutoCheckCount, 0);
}

// A closed port, or changed ports while offline, end the tick before the count is touched. Offline
// at 4, the count rises to 5 but a ping takes the place of the query, so the check is still due
// afterwards.
TEST_F(Tick, ConnectionStatesDecideWhatATickDoes)
{
    struct Case {
        const char *label;
        bool online, portOpen, portsChanged, autoCheck, pingAnswers;
        int countBefore, countAfter;
        const char *trace;
    };
    const Case cases[] = {
        {"adapter plugged in while offline", false, true, true, true, true, 2, 2, "check"},
        {"ports changed while online", true, true, true, true, true, 2, 3, "p on"},
        {"port closed", true, false, false, true, true, 2, 2, "off"},
        {"port closed, offline, ports same", false, false, false, true, true, 2, 2, "off"},
        {"check due but offline: ping", false, true, false, true, false, 4, 5, "p off"},
        {"logger stopped answering", true, true, false, true, false, 1, 2, "p off"},
        {"auto check off", true, true, false, false, true, 4, 4, "p on"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Every field is set anew, since the tick before may have changed online through
        // setLoggerOnline.
        connection.online = c.online;
        connection.portOpen = c.portOpen;
        connection.portsChanged = c.portsChanged;
        connection.pingAnswers = c.pingAnswers;
        state.AutoCheckCount = c.countBefore;
        EXPECT_EQ(run(1, c.autoCheck), c.trace);
        EXPECT_EQ(state.AutoCheckCount, c.countAfter);
        EXPECT_TRUE(shell.timerEnabled);
    }
}

TEST_F(Tick, ATickDuringAnotherExchangeSkipsItsTurn)
{
    // Pumped in the wait of a ping after a log-in: no frame, no state change,
    // no "Offline"; the timer stays as it was.
    channel.busy = true;
    // 1 would lead to a ping and 4 to a count query, so both ways through the tick are tried.
    for (const int before : {1, 4}) {
        state.AutoCheckCount = before;
        EXPECT_EQ(run(1), "");
        EXPECT_EQ(state.AutoCheckCount, before);
        EXPECT_TRUE(shell.timerEnabled);
    }
    EXPECT_TRUE(channel.calls.isEmpty());
    channel.busy = false;
    state.AutoCheckCount = 1;
    EXPECT_EQ(run(1), "p on");
}

// 258 is 0x0102; read low byte first it would be 513. A failed query gives -1, which keeps it
// apart from 0, no events waiting.
TEST_F(Tick, QueryEventCountReadsABigEndianCount)
{
    channel.script['E'] = {count(0), count(258), {false, {}, false}};
    EXPECT_EQ(tick.QueryEventCount(), 0);
    EXPECT_EQ(tick.QueryEventCount(), 258);
    EXPECT_EQ(tick.QueryEventCount(), -1);
    const auto &call = channel.calls.front();
    // The first byte is the number of bytes that follow. The literal is split because "\x01E"
    // would be read as the single escape 0x1E.
    EXPECT_EQ(call.command, QByteArray("\x01"
                                       "E"));
    EXPECT_EQ(call.count, 2);
    EXPECT_EQ(call.timeoutMs, 200);
    EXPECT_FALSE(call.showBusy);
}

// Switching on lifts the count from 3 to AutoCheckTime, so the check is due at the next tick
// instead of 27 ticks later. Switching off leaves the count alone.
TEST(AutoCheckRules, SwitchingOnChecksAtTheNextTick)
{
    AppState state;
    state.AutoCheckTime = 30;
    state.AutoCheckCount = 3;
    AutoCheckMenuState on = AutoCheck::toggle(false, true, state);
    EXPECT_TRUE(on.autoCheck);
    EXPECT_TRUE(on.setTimeEnabled);
    EXPECT_FALSE(on.getNewEventsEnabled);
    EXPECT_EQ(state.AutoCheckCount, 30);

    state.AutoCheckCount = 7;
    for (bool online : {true, false}) {
        AutoCheckMenuState off = AutoCheck::toggle(true, online, state);
        EXPECT_FALSE(off.autoCheck);
        EXPECT_FALSE(off.setTimeEnabled);
        EXPECT_EQ(off.getNewEventsEnabled, online);
        EXPECT_EQ(state.AutoCheckCount, 7);
    }
}

// From 60 seconds on, whole minutes are shown and the rest is dropped: 90 / 60 gives 1.
TEST(AutoCheckRules, CaptionAndDialogUnits)
{
    EXPECT_EQ(AutoCheck::menuCaption(5), QStringLiteral("&Set Auto Check Time (5 secs)"));
    EXPECT_EQ(AutoCheck::menuCaption(59), QStringLiteral("&Set Auto Check Time (59 secs)"));
    EXPECT_EQ(AutoCheck::menuCaption(90), QStringLiteral("&Set Auto Check Time (1 mins)"));
    EXPECT_EQ(AutoCheck::menuCaption(3600), QStringLiteral("&Set Auto Check Time (60 mins)"));

    const struct {
        int seconds, value;
        bool minutes;
    } shown[] = {{1, 1, false}, {59, 59, false}, {60, 1, true}, {90, 1, true}, {3600, 60, true}};
    for (const auto &c : shown) {
        const AutoCheckInterval interval = AutoCheck::intervalFromSeconds(c.seconds);
        EXPECT_EQ(interval.value, c.value) << c.seconds;
        EXPECT_EQ(interval.minutes, c.minutes) << c.seconds;
    }
    EXPECT_EQ(AutoCheck::secondsFromEdit(QStringLiteral("1"), true), 60); // 90 s confirmed unchanged
    EXPECT_EQ(AutoCheck::secondsFromEdit(QStringLiteral("45"), false), 45);
    EXPECT_EQ(AutoCheck::secondsFromEdit(QString(), true), 300);

    for (const char *text : {"1", "60", "07"})
        EXPECT_TRUE(AutoCheck::isAcceptableEditText(QString::fromLatin1(text))) << text;
    for (const char *text : {"", "0", "61", "600"})
        EXPECT_FALSE(AutoCheck::isAcceptableEditText(QString::fromLatin1(text))) << text;
}

} // namespace
