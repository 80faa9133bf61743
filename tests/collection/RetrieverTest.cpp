#include "DecoderTestSite.h"
#include "RetrieverFakeChannel.h"
#include "support/FakeShell.h"

#include "collection/EventDecoder.h"
#include "collection/EventRetriever.h"

#include <gtest/gtest.h>

using namespace kvr;
using namespace kvr::test;

using namespace Qt::StringLiterals;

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

// A logger that slips its stray byte into the same place of every copy: the
// copies cannot tell where it sits, and the last one is realigned.
QList<ScriptedChannel::Reply> sameStrayEveryCopy(const QByteArray &data)
{
    return QList<ScriptedChannel::Reply>(EventRetriever::MaxBlockCopies, ScriptedChannel::block(data, true));
}

// The records with one stray byte put in at a place of the block's data.
QByteArray withStray(const QByteArray &data, int at, uint8_t stray)
{
    QByteArray copy = data;
    copy.insert(at, char(stray));
    return copy;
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

    struct Run {
        bool ok = false;
        std::string trace;
        QList<EventStruct> logged;
    };
    // One normal fetch from a logger of its own that answers 'F' with these
    // replies and then an empty block.
    Run fetchFrom(QList<ScriptedChannel::Reply> replies)
    {
        Run run;
        QStringList runTrace;
        ScriptedChannel logger(runTrace);
        logger.script['F'] = replies << ScriptedChannel::block({});
        EventRetriever fetcher(logger, shell, decoder, [&](const EventStruct &e) {
            run.logged.append(e);
            runTrace.append(QStringLiteral("log"));
        });
        run.ok = fetcher.GetNewEvents(false);
        run.trace = runTrace.join(u' ').toStdString();
        return run;
    }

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
    channel.script['F'] = sameStrayEveryCopy(data) << ScriptedChannel::block({});
    EXPECT_TRUE(retriever.GetNewEvents(false));
    EXPECT_EQ(traced(), "F F F G log:1 log:2 log:3 log:5 F G");
}

TEST_F(Retriever, ARecordFailingAtBothAlignmentsBeforeTheStrayByteIsDroppedAlone)
{
    // Record 2 is garbage at its own place and one byte on; the stray byte
    // sits in front of record 3, which is where the realignment happens.
    const QByteArray data = records({1}) + QByteArray(10, '\x60') + QByteArray(1, '\x55') + records({3, 4});
    channel.script['F'] = sameStrayEveryCopy(data) << ScriptedChannel::block({});
    EXPECT_TRUE(retriever.GetNewEvents(false));
    EXPECT_EQ(traced(), "F F F G log:1 log:3 log:4 F G");
}

// The logger forgets a block's records with its 'G', those no event can be
// made of too: their bytes are kept as they came, in their order.
TEST_F(Retriever, TheBytesOfRecordsThatCannotBePlacedAreKept)
{
    const QByteArray garbage(10, '\x60');
    const QByteArray other(10, '\x61');
    const struct {
        const char *name;
        QList<ScriptedChannel::Reply> replies;
        const char *logged;
        QByteArray kept;
    } cases[] = {
        {"in a clean block",
         {ScriptedChannel::block(records({1}) + garbage + records({2}) + other)},
         "log log",
         garbage + other},
        {"before the stray byte, at both alignments",
         sameStrayEveryCopy(records({1}) + garbage + QByteArray(1, '\x55') + records({3, 4})), "log log log",
         garbage},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList runTrace;
        ScriptedChannel logger(runTrace);
        logger.script['F'] = QList<ScriptedChannel::Reply>(c.replies) << ScriptedChannel::block({});
        EventRetriever fetcher(logger, shell, decoder,
                               [&](const EventStruct &) { runTrace.append(u"log"_s); });
        QByteArray kept;
        int keeps = 0;
        fetcher.setUnplacedKeeper([&](const QByteArray &bytes) {
            kept += bytes;
            ++keeps;
            return true;
        });
        ASSERT_TRUE(fetcher.GetNewEvents(false));
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(keeps, 1) << "one write a block";
        EXPECT_TRUE(runTrace.join(u' ').contains(QString::fromLatin1(c.logged)));
    }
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
        int record;  // 2, or 4: the last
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
        lateChannel.script['F'] = sameStrayEveryCopy(data) << ScriptedChannel::block({});
        QList<EventStruct> logged;
        EventRetriever late(lateChannel, shell, decoder,
                            [&logged](const EventStruct &e) { logged.append(e); });
        QByteArray unplaced;
        late.setUnplacedKeeper([&unplaced](const QByteArray &bytes) {
            unplaced += bytes;
            return true;
        });
        ASSERT_TRUE(late.GetNewEvents(false));
        EXPECT_TRUE(unplaced.isEmpty()) << "a rebuilt record is placed";
        ASSERT_EQ(logged.size(), 4);
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(logged[n].EventText, QStringLiteral("Invalid Code: ") + QString::number(n + 1));
            EXPECT_EQ(logged[n].Time, EventTime);
        }
    }
}

TEST_F(Retriever, ABlockWithAStrayByteIsFetchedAgainAndFiledAsTheLoggerHoldsIt)
{
    // Record 2 with the stray byte in front of its time stamp is where the
    // realignment guesses wrong: taking out the record's first byte instead
    // leaves a valid record of the logger's own at the same time.
    const QByteArray data = records({1, 2, 3, 4});
    const QByteArray grown = records({1, 2, 3, 4, 5});
    const QByteArray strayInRecord2 = withStray(data, 16, 0x20);
    const auto late = [](const QByteArray &copy) { return ScriptedChannel::block(copy, true); };
    struct Case {
        const char *what;
        QList<ScriptedChannel::Reply> copies;
        const char *fetches;
        QByteArray filed; // what the logger holds
    };
    const Case cases[] = {
        {"a clean second copy", {late(strayInRecord2), ScriptedChannel::block(data)}, "F F G", data},
        {"the stray byte elsewhere in the second copy",
         {late(strayInRecord2), late(withStray(data, 33, 0x99))},
         "F F G",
         data},
        {"the same place, another value",
         {late(strayInRecord2), late(withStray(data, 16, 0x21))},
         "F F G",
         data},
        {"a stray byte equal to its neighbours",
         {late(withStray(data, 12, 0xFF)), late(withStray(data, 2, 0xFF))},
         "F F G",
         data},
        {"the same copy twice, then the byte elsewhere",
         {late(strayInRecord2), late(strayInRecord2), late(withStray(data, 3, 0x40))},
         "F F F G",
         data},
        {"the block grew before the second copy",
         {late(strayInRecord2), late(withStray(grown, 16, 0x20)), late(withStray(grown, 45, 0x20))},
         "F F F G",
         grown},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Run clean = fetchFrom({ScriptedChannel::block(c.filed)});
        const Run run = fetchFrom(c.copies);
        EXPECT_TRUE(run.ok);
        std::string expected = c.fetches;
        for (qsizetype i = 0; i < clean.logged.size(); ++i)
            expected += " log";
        EXPECT_EQ(run.trace, expected + " F G");
        ASSERT_EQ(run.logged.size(), c.filed.size() / 10);
        for (qsizetype i = 0; i < run.logged.size(); ++i)
            EXPECT_EQ(eventFields(run.logged[i]), eventFields(clean.logged[i])) << "record " << i + 1;
    }

    // The fixture shows the fault: realigned, record 2 is filed wrongly.
    const Run realigned = fetchFrom(sameStrayEveryCopy(strayInRecord2));
    EXPECT_EQ(realigned.trace, "F F F G log log log log F G");
    ASSERT_EQ(realigned.logged.size(), 4);
    EXPECT_NE(eventFields(realigned.logged[1]),
              eventFields(fetchFrom({ScriptedChannel::block(data)}).logged[1]));
}

TEST_F(Retriever, AFailedFetchOfAnotherCopyLeavesTheBlockUnacknowledged)
{
    // The logger hands the block out again at the next fetch.
    QByteArray tooLong = ScriptedChannel::block(QByteArray(1010, '\x60')).data;
    tooLong[0] = char(1008 >> 8);
    tooLong[1] = char(1008 & 0xFF);
    const ScriptedChannel::Reply failures[] = {{false, {}, false}, {true, tooLong, false}};
    for (const ScriptedChannel::Reply &failure : failures) {
        const Run run =
            fetchFrom({ScriptedChannel::block(withStray(records({1, 2}), 4, 0x33), true), failure});
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.trace, "F F");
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
    channel.script['F'] =
        QList<ScriptedChannel::Reply>(EventRetriever::MaxBlockCopies, {true, shortReply, true})
        << ScriptedChannel::Reply{true, QByteArray(1, '\0'), false};
    EXPECT_FALSE(retriever.GetNewEvents(false));
    EXPECT_EQ(traced(), "F F F G log:1 F");
}

} // namespace
