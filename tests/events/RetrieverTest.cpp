#include "DecoderTestSite.h"
#include "RetrieverFakeChannel.h"
#include "support/FakeShell.h"

#include "events/EventDecoder.h"
#include "events/EventRetriever.h"

#include <gtest/gtest.h>

using namespace kvr;
using namespace kvr::test;

namespace {

// Record n (0..9) decodes as "Invalid Code: n" at controller 1.
QByteArray record(int n)
{
    const auto raw = rawRecord({uint8_t(0x40 | n), 0xFF, 0xFF, 0xFF, 0xFF, 0x00});
    return QByteArray(reinterpret_cast<const char *>(raw.data()), raw.size());
}

QByteArray records(std::initializer_list<int> numbers)
{
    QByteArray data;
    for (int n : numbers)
        data += record(n);
    return data;
}

class Retriever : public ::testing::Test {
protected:
    Retriever()
        : site(makeDecoderSite()), decoder(*site, sync), channel(trace),
          retriever(channel, shell, decoder, [this](const EventStruct &e) {
              trace.append(QStringLiteral("log:") + e.EventText.mid(14));
          })
    {
        channel.onCall = [this] { timerSeenEnabled |= shell.timerEnabled; };
    }

    std::string traced() const { return trace.join(u' ').toStdString(); }

    QStringList trace;
    std::unique_ptr<SiteData> site;
    FakeSiteSync sync;
    EventDecoder decoder;
    FakeShell shell;
    ScriptedChannel channel;
    EventRetriever retriever;
    bool timerSeenEnabled = false;
};

TEST_F(Retriever, NormalFetchEmptiesTheLoggerAcknowledgingEachBlockBeforeDecoding)
{
    channel.script['F'] = {ScriptedChannel::block(records({1, 2})), ScriptedChannel::block(records({3})),
                           ScriptedChannel::block({})};
    EXPECT_TRUE(retriever.GetNewEvents(false));
    EXPECT_EQ(traced(), "F G log:1 log:2 F G log:3 F G");
    EXPECT_EQ(shell.busyStarts, 1);
    EXPECT_EQ(shell.busyDepth, 0);
    EXPECT_FALSE(timerSeenEnabled);
    EXPECT_TRUE(shell.timerEnabled);

    const auto &f = channel.calls.front();
    EXPECT_EQ(f.command, QByteArray("\x01"
                                    "F"));
    EXPECT_EQ(f.count, 2);
    EXPECT_EQ(f.timeoutMs, 200);
    EXPECT_FALSE(f.showBusy);
    const auto &g = channel.calls[1];
    EXPECT_EQ(g.command, QByteArray("\x01"
                                    "G"));
    EXPECT_EQ(g.count, 0);
    EXPECT_EQ(g.timeoutMs, 200);
}

TEST_F(Retriever, QuietFetchTakesOneBlockWithoutTheBusyState)
{
    shell.timerEnabled = false;
    channel.script['F'] = {ScriptedChannel::block(records({1})), ScriptedChannel::block(records({2}))};
    EXPECT_TRUE(retriever.GetNewEvents(true));
    EXPECT_EQ(traced(), "F G log:1");
    EXPECT_EQ(shell.busyStarts, 0);
    EXPECT_FALSE(shell.timerEnabled); // restored as it was
}

TEST_F(Retriever, LeavesAnOuterBusyStateAlone)
{
    shell.beginBusy();
    channel.script['F'] = {ScriptedChannel::block({})};
    EXPECT_TRUE(retriever.GetNewEvents(false));
    EXPECT_EQ(shell.busyStarts, 1);
    EXPECT_EQ(shell.busyDepth, 1);
}

TEST_F(Retriever, BytesBeyondTheLastWholeRecordAreIgnored)
{
    // L = 25: two records and five bytes that are not a record.
    channel.script['F'] = {ScriptedChannel::block(records({4, 5}) + record(6).left(5)),
                           ScriptedChannel::block({})};
    EXPECT_TRUE(retriever.GetNewEvents(false));
    EXPECT_EQ(traced(), "F G log:4 log:5 F G");
}

TEST_F(Retriever, RealignsOnceOnTheLateByte)
{
    // The logger slipped a byte in front of the third record; the fifth
    // record is garbage that must not move the alignment again.
    const QByteArray data =
        records({1, 2}) + QByteArray(1, '\x55') + records({3}) + QByteArray(10, '\x60') + records({5});
    channel.script['F'] = {ScriptedChannel::block(data, true), ScriptedChannel::block({})};
    EXPECT_TRUE(retriever.GetNewEvents(false));
    EXPECT_EQ(traced(), "F G log:1 log:2 log:3 log:5 F G");
}

TEST_F(Retriever, ARecordFailingAtBothAlignmentsBeforeTheStrayByteIsDroppedAlone)
{
    // Record 2 is garbage at its own place and one byte on; the stray byte
    // sits in front of record 3, which is where the realignment happens.
    const QByteArray data =
        records({1}) + QByteArray(10, '\x60') + QByteArray(1, '\x55') + records({3, 4});
    channel.script['F'] = {ScriptedChannel::block(data, true), ScriptedChannel::block({})};
    EXPECT_TRUE(retriever.GetNewEvents(false));
    EXPECT_EQ(traced(), "F G log:1 log:3 log:4 F G");
}

TEST_F(Retriever, ARecordHoldingTheStrayByteIsRebuiltFromItsElevenBytes)
{
    // The stray byte sits inside a record. Among its time bytes, the record
    // still decodes at its own place, but months away; among its first
    // bytes it does not decode at all. Either way the realignment at the
    // next record (or, for the last record, the block's one extra byte)
    // shows where the stray byte was, and the record is rebuilt without it,
    // neither lost nor filed under a wrong date.
    struct Case {
        int record; // 2, or 4: the last
        int strayAt; // within the record's ten bytes
        uint8_t stray;
    };
    const Case cases[] = {{2, 8, 0x40}, {2, 7, 0x77}, {2, 1, 0x99}, {4, 8, 0x40}, {4, 1, 0x99}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "record " << c.record << ", stray at " << c.strayAt);
        QByteArray data;
        for (int n = 1; n <= 4; ++n) {
            QByteArray r = record(n);
            if (n == c.record)
                r.insert(c.strayAt, char(c.stray));
            data += r;
        }
        ScriptedChannel lateChannel(trace);
        lateChannel.script['F'] = {ScriptedChannel::block(data, true), ScriptedChannel::block({})};
        QList<EventStruct> logged;
        EventRetriever late(lateChannel, shell, decoder, [&logged](const EventStruct &e) { logged.append(e); });
        ASSERT_TRUE(late.GetNewEvents(false));
        ASSERT_EQ(logged.size(), 4);
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(logged[n].EventText, QStringLiteral("Invalid Code: ") + QString::number(n + 1));
            EXPECT_EQ(logged[n].Time, EventTime);
        }
    }
}

TEST_F(Retriever, WithoutTheLateFlagNothingIsRealigned)
{
    const QByteArray data = records({1}) + QByteArray(1, '\x55') + records({2}).left(9);
    channel.script['F'] = {ScriptedChannel::block(data), ScriptedChannel::block({})};
    EXPECT_TRUE(retriever.GetNewEvents(false));
    EXPECT_EQ(traced(), "F G log:1 F G");
}

TEST_F(Retriever, FailedBlockEndsTheFetchKeepingWhatWasLogged)
{
    channel.script['F'] = {ScriptedChannel::block(records({1})), {false, {}, false}};
    EXPECT_FALSE(retriever.GetNewEvents(false));
    EXPECT_EQ(traced(), "F G log:1 F");
    EXPECT_EQ(shell.busyDepth, 0);
    EXPECT_TRUE(shell.timerEnabled);
}

TEST_F(Retriever, BlockLongerThanTheReceiveBufferFails)
{
    QByteArray tooLong = ScriptedChannel::block(QByteArray(1010, '\x60')).data;
    tooLong[0] = char(1008 >> 8);
    tooLong[1] = char(1008 & 0xFF);
    channel.script['F'] = {{true, tooLong, false}};
    EXPECT_FALSE(retriever.GetNewEvents(false));
    EXPECT_EQ(traced(), "F");
}

TEST_F(Retriever, ShortReplyIsNeverReadPastItsEnd)
{
    // A link that claims success with fewer bytes than the length says.
    QByteArray shortReply = ScriptedChannel::block(records({1, 2})).data.left(2 + 15);
    channel.script['F'] = {{true, shortReply, true}, {true, QByteArray(1, '\0'), false}};
    EXPECT_FALSE(retriever.GetNewEvents(false));
    EXPECT_EQ(traced(), "F G log:1 F");
}

} // namespace
