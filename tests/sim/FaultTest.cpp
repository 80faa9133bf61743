// Faults on demand: each kind spoils the answer the way its name says, once
// or at a rate, and only where it can apply.
#include "ModelHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kvr::sim;
using namespace kvr::sim::test;

namespace {

// Only the first three bytes are judged, so "R3b" passes and so does "R3bG" with data behind it. A
// caller that wants a bare frame reply must check the size as well.
bool validFrameReply(const QByteArray &r)
{
    return r.size() >= 3 && r[0] == 'R' && r[1] >= '1' && r[1] <= '9' && r[2] >= 'a' && r[2] <= 'z';
}

// Each record carries its index in the fourth byte, so no two records of a small model are alike
// and a block's bytes show which events it holds.
Model withEvents(int n)
{
    Model m;
    for (int i = 0; i < n; ++i)
        m.storeRaw(bytes({0x00, 0x00, 0x00, i, 0x49, 0x01, 1, 0, 0, 0}));
    return m;
}

// Asks the buffer directly instead of sending 'E', so looking at the count neither meets a fault
// nor uses up a shot.
int waiting(Model &m)
{
    return m.device.events().waiting();
}

// Reads a block the way the program does, late-byte retry included.
struct BlockRead {
    bool ok = false;
    // Set only together with ok: the block was readable, but only by taking it as one byte longer
    // than its length field says.
    bool late = false;
};

// Expects the frame reply, 'G', a two-byte length with the high byte first, the data and a
// two-byte checksum. An answer that ends too early comes back with both flags false.
BlockRead readBlock(const QByteArray &answer)
{
    BlockRead r;
    const QByteArray d = answer.mid(4); // after R, digit, letter and G
    if (d.size() < 2)
        return r;
    const int length = quint8(d[0]) << 8 | quint8(d[1]);
    // The 2s stand for the length field and the checksum. Without this test the check below would
    // read past the end of a shortened answer.
    if (d.size() < 2 + length + 2)
        return r;
    // Data sum and checksum must add up to 0 in 16 bits: a sum of 0x0123 needs the checksum
    // 0xFEDD, as 0x0123 + 0xFEDD = 0x10000.
    const auto check = [&](int dataBytes) {
        const quint16 c = quint16(quint8(d[2 + dataBytes]) << 8 | quint8(d[3 + dataBytes]));
        return quint16(sum16(d.mid(2, dataBytes)) + c) == 0;
    };
    if (check(length)) {
        r.ok = true;
        return r;
    }
    // The stray byte is covered by the checksum but not by the length, so a 30-byte block is tried
    // again as 31 bytes. The retry needs more than one record: 10 + 2 is not above 12, 20 + 2 is.
    if (length + 2 > 12 && d.size() >= 2 + length + 3 && check(length + 1))
        r.ok = r.late = true;
    return r;
}

} // namespace

TEST(Faults, EachKindSpoilsTheAnswerItNames)
{
    {
        Model m = withEvents(3);
        m.device.faults().apply(u"noreply", nullptr);
        EXPECT_TRUE(m.send('F').isEmpty());
        EXPECT_EQ(m.send('F').left(4), QByteArrayLiteral("R3bG")) << "once means once";
    }
    {
        Model m = withEvents(3);
        m.device.faults().apply(u"wrongreply:always", nullptr);
        for (int i = 0; i < 20; ++i) {
            const QByteArray out = m.send('E');
            // The spoilt reply may be shorter or altered, but never a well-formed one, and with
            // three bytes at most no acknowledgement or data can follow it.
            EXPECT_FALSE(validFrameReply(out) && out.size() == 3) << out.toHex().constData();
            EXPECT_LE(out.size(), 3);
        }
    }
    {
        Model m = withEvents(3);
        m.device.faults().apply(u"noack", nullptr);
        // No block was handed out before this 'G', so it had nothing to remove in any case. That a
        // lost 'G' leaves a delivered block in place is checked in the next test.
        EXPECT_EQ(m.send('G'), QByteArrayLiteral("R3b"));
        EXPECT_EQ(m.send('E'), QByteArrayLiteral("R3bG") + bytes({0, 3}));
    }
    {
        Model m = withEvents(3);
        m.device.faults().apply(u"short:always", nullptr);
        for (quint8 code : {quint8(0x40), quint8('F'), quint8('B'), quint8('E')}) {
            // The yardstick is a fresh model without events. Its 'F' answer holds no records, so
            // the full size for 'F' is worked out by hand below: 4 + 2 + 30 + 2 = 38 bytes for
            // three records.
            const QByteArray full = Model(quietConfig()).send(code);
            const QByteArray cut = m.send(code);
            EXPECT_TRUE(cut.startsWith(QByteArrayLiteral("R3bG")));
            EXPECT_GT(cut.size(), 4) << int(code);
            EXPECT_LT(cut.size(), code == 'F' ? 4 + 2 + 30 + 2 : full.size()) << int(code);
        }
    }
    {
        Model m = withEvents(3);
        m.device.faults().apply(u"badsum", nullptr);
        const BlockRead r = readBlock(m.send('F'));
        EXPECT_FALSE(r.ok);
        // No 'G' was sent, so this is the same block again, now with its right checksum.
        EXPECT_TRUE(readBlock(m.send('F')).ok);
    }
    {
        Model m = withEvents(3);
        // Taken before the fault is set and not acknowledged, so the next 'F' hands out the same
        // three records and the two answers can be compared.
        const QByteArray clean = m.send('F');
        m.device.faults().apply(u"late", nullptr);
        const QByteArray answer = m.send('F');
        EXPECT_EQ(answer.size(), clean.size() + 1);
        EXPECT_EQ(answer.mid(4, 2), clean.mid(4, 2)) << "the length still says 30";
        const BlockRead r = readBlock(answer);
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.late);
        // Take the stray byte out again and the records are the clean ones.
        const QByteArray data = answer.mid(6, 31), cleanData = clean.mid(6, 30);
        // The place of the stray byte is not known, so each of the 31 is left out in turn until
        // the rest equals the clean data.
        bool found = false;
        for (int i = 0; i < 31 && !found; ++i)
            found = QByteArray(data).remove(i, 1) == cleanData;
        EXPECT_TRUE(found);
    }
    {
        Model m = withEvents(3);
        m.device.faults().apply(u"slow=700", nullptr);
        // Goes to the device directly, since the pause shows only in the separate chunks and their
        // gaps.
        m.device.receive(FrameParser::build('E'), 0);
        const auto chunks = m.device.takeOutput();
        ASSERT_EQ(chunks.size(), 3);
        EXPECT_EQ(chunks[0].bytes, QByteArrayLiteral("R3b"));
        EXPECT_EQ(chunks[1].bytes, QByteArrayLiteral("G"));
        EXPECT_GE(chunks[2].gapMs, 700) << "the first data byte waits";
    }
    {
        Model m = withEvents(3);
        m.device.faults().apply(u"lag=900", nullptr);
        m.device.receive(FrameParser::build('E'), 0);
        const auto chunks = m.device.takeOutput();
        // One chunk more than the usual three: the pause is an empty chunk of its own in front of
        // the frame reply.
        ASSERT_EQ(chunks.size(), 4);
        EXPECT_TRUE(chunks[0].bytes.isEmpty());
        EXPECT_EQ(chunks[0].gapMs, 900) << "a pause before the frame reply";
        EXPECT_EQ(chunks[1].bytes, QByteArrayLiteral("R3b"));
        EXPECT_EQ(m.send('E'), QByteArrayLiteral("R3bG") + bytes({0, 3})) << "once means once";
    }
    {
        Model m = withEvents(3);
        m.device.faults().apply(u"garbage=6", nullptr);
        const QByteArray out = m.send(0x70);
        // Command 0x70 is answered by the bare frame reply, so whatever follows the three bytes is
        // garbage.
        EXPECT_EQ(out.size(), 3 + 6);
        EXPECT_TRUE(out.startsWith(QByteArrayLiteral("R3b")));
    }
    {
        Model m = withEvents(3);
        m.device.faults().apply(u"unplug=1500", nullptr);
        EXPECT_TRUE(m.send(0x70).isEmpty());
        int down = 0;
        EXPECT_TRUE(m.device.takeUnplugRequest(&down));
        EXPECT_EQ(down, 1500);
        // Taking the request clears it, so one fault pulls the plug once.
        EXPECT_FALSE(m.device.takeUnplugRequest(&down));
    }
}

TEST(Faults, CommandsLostBeforeTheAcknowledgementAreNotCarriedOut)
{
    for (const char16_t *fault : {u"noreply", u"wrongreply", u"noack", u"unplug"}) {
        Model m = withEvents(3);
        // The 'F' puts a block in flight; without it neither 'G' below would have anything to
        // remove.
        m.send('F');
        m.device.faults().apply(fault, nullptr);
        m.send('G');
        EXPECT_EQ(waiting(m), 3) << QString::fromUtf16(fault).toStdString();
        // The block is still in flight after the lost 'G', so repeating the 'G' is enough and no
        // new 'F' is needed.
        m.send('G');
        EXPECT_EQ(waiting(m), 0);
    }
}

TEST(Faults, ABlockFaultWaitsForABlockToSpoil)
{
    Model m = withEvents(0);
    m.device.faults().apply(u"late", nullptr);
    m.send(0x70);
    m.send('E');
    EXPECT_TRUE(readBlock(m.send('F')).ok) << "an empty block has nothing to spoil";
    EXPECT_EQ(m.device.faults().shots(Fault::LateByte), 1);
    // Two records, because readBlock tries the longer reading only for blocks of more than one.
    m.storeRaw(bytes({0xF0, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0}));
    m.storeRaw(bytes({0xF0, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_TRUE(readBlock(m.send('F')).late);
    EXPECT_EQ(m.device.faults().shots(Fault::LateByte), 0);
}

TEST(Faults, RatesStrikeAboutAsOftenAsAsked)
{
    Model m;
    m.device.faults().apply(u"noreply:25%", nullptr);
    int silent = 0;
    for (int i = 0; i < 2000; ++i)
        silent += m.send(0x70).isEmpty() ? 1 : 0;
    // 25% of 2,000 is 500. For independent draws the standard deviation is about 19, so a margin
    // of 100 is some five deviations.
    EXPECT_GT(silent, 400);
    EXPECT_LT(silent, 600);
    m.device.faults().apply(u"noreply:off", nullptr);
    EXPECT_EQ(m.send(0x70), QByteArrayLiteral("R3b"));
}

TEST(Faults, FaultSettingsParseOrSayWhatIsWrong)
{
    struct Case {
        const char16_t *text;
        bool ok;
    };
    // The accepted form is a name, then optionally =value or =low-high, @code and :how. A code is
    // one character or a number that fits a byte, so 256 fails; a rate is a fraction or a
    // percentage, so a bare 2 fails.
    const Case cases[] = {
        {u"late", true},
        {u"LATE:once", true},
        {u"slow=300:0.5", true},
        {u"garbage=9:always", true},
        {u"badsum:12.5%", true},
        {u"unplug=500", true},
        {u"off", true},
        {u"noreply:off", true},
        {u"lately", false},
        {u"slow=x", false},
        {u"late:2", false},
        {u"late:-1%", false},
        {u"=3", false},
        {u"noack@A", true},
        {u"noack@0x14:always", true},
        {u"slow=9@20", true},
        {u"noack@", false},
        {u"noack@256", false},
        {u"noack@AB", false},
        {u"lag=500-3000:3%", true},
        {u"lag=3000-500", false},
        {u"lag=500-", false},
        {u"lag=-3000", false},
    };
    for (const Case &c : cases) {
        // A fresh plan for each text, so that no setting carries over into the next case.
        FaultPlan plan;
        QString error;
        EXPECT_EQ(plan.apply(c.text, &error), c.ok) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(error.isEmpty(), c.ok);
    }
    FaultPlan plan;
    QString error;
    plan.apply(u"slow=300:0.5", &error);
    plan.apply(u"late", &error);
    // A repeated once adds a shot instead of replacing the first: 1 + 1 = 2.
    plan.apply(u"late", &error);
    EXPECT_EQ(plan.parameter(Fault::SlowFirst), 300);
    EXPECT_DOUBLE_EQ(plan.rate(Fault::SlowFirst), 0.5);
    EXPECT_EQ(plan.shots(Fault::LateByte), 2);
    // A bare "off" clears every kind, while "noreply:off" names just one.
    plan.apply(u"off", &error);
    EXPECT_TRUE(plan.describe().isEmpty());
}

TEST(Faults, LateAnswersSpreadOverTheRangeGiven)
{
    // The soak's late answers must come from just past the program's quick
    // give-up to the latest it promises to cover, not all at one lateness.
    Model m = withEvents(3);
    m.device.faults().apply(u"lag=500-3000:always", nullptr);
    EXPECT_TRUE(m.device.faults().describe().join(u'\n').contains(u"lag=500-3000"));
    int lowest = 1 << 30;
    int highest = 0;
    for (int i = 0; i < 400; ++i) {
        m.device.receive(FrameParser::build('E'), 0);
        const auto chunks = m.device.takeOutput();
        ASSERT_FALSE(chunks.empty());
        ASSERT_TRUE(chunks[0].bytes.isEmpty());
        lowest = std::min(lowest, int(chunks[0].gapMs));
        highest = std::max(highest, int(chunks[0].gapMs));
    }
    EXPECT_GE(lowest, 500);
    // The lowest 200 ms are 8% of the range. If the lags are spread evenly, 400 draws miss them
    // with a chance of 0.92 to the power 400, which is practically nil; the same holds for the top
    // 200 below.
    EXPECT_LT(lowest, 700);
    EXPECT_LE(highest, 3000);
    EXPECT_GT(highest, 2800);
}

TEST(Faults, AnAimedFaultWaitsForItsCommandCode)
{
    // "no acknowledgement for the next 'A' only": the frames before it pass,
    // the 'A' loses its acknowledgement, the one after is answered again.
    Model m;
    ASSERT_TRUE(m.device.faults().apply(u"noack@A", nullptr));
    EXPECT_EQ(m.device.faults().describe(), QStringList{QStringLiteral("fault noack@A once x1")});
    const QByteArray readUser = bytes({0, 5, 1});
    // 'E' and 'J' come back in full and leave the single shot unspent for the 'A'.
    EXPECT_EQ(m.send('E').size(), 3 + 1 + 2);
    EXPECT_EQ(m.send('J', bytes({0})).size(), 3 + 1 + 116);
    EXPECT_EQ(m.send('A', readUser), QByteArrayLiteral("R3b")) << "frame reply, no acknowledgement";
    EXPECT_EQ(m.send('A', readUser).size(), 3 + 1 + 51);
    EXPECT_EQ(m.device.faults().shots(Fault::NoAck), 0);

    // At a rate, aimed by number: only command 20 is spoilt.
    ASSERT_TRUE(m.device.faults().apply(u"noreply@20:always", nullptr));
    EXPECT_TRUE(m.send(20, bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})).isEmpty());
    EXPECT_EQ(m.send(0x70), QByteArrayLiteral("R3b"));
}

TEST(Faults, AStrayByteInTheSamePlaceOfEveryCopyAndTheCountsOfCopies)
{
    // late=1: every copy of a block, until its 'G', carries the same byte at
    // the same place; the plain late fault puts it anywhere each time. The
    // device counts the blocks, those with a stray byte, and those fetched
    // again before the 'G' of one with a stray byte.
    for (const int same : {1, 0}) {
        SCOPED_TRACE(same ? "late=1" : "late");
        // Thirty records give some 300 places for the stray byte, times 256 values. With only
        // three records two random copies would be equal about ten times as often.
        Model m = withEvents(30);
        m.device.faults().apply(same ? u"late=1:always" : u"late:always", nullptr);
        // Both copies are fetched without a 'G' between them, which makes the second one a repeat
        // of the same block.
        const QByteArray first = m.send('F');
        const QByteArray second = m.send('F');
        EXPECT_TRUE(readBlock(first).late);
        EXPECT_TRUE(readBlock(second).late);
        if (same)
            EXPECT_EQ(first, second);
        else
            EXPECT_NE(first, second) << "the same place and value twice: once in about 75,000";
        m.send('G');
        EXPECT_EQ(waiting(m), 0);
        // Counts every 'F' answered with records, not distinct blocks: one block of 30 records
        // fetched twice makes 2.
        EXPECT_EQ(m.device.blocksHandedOut(), 2u);
        EXPECT_EQ(m.device.lateBlocks(), 2u);
        // Only the second fetch is a repeat, so two late copies make one.
        EXPECT_EQ(m.device.blocksAgainAfterLate(), 1u);
        m.device.faults().apply(u"late:off", nullptr);
        m.storeRaw(bytes({0xF0, 0xFF, 0, 0, 0, 0, 1, 0, 0, 0}));
        EXPECT_FALSE(readBlock(m.send('F')).late);
        EXPECT_EQ(m.device.blocksAgainAfterLate(), 1u) << "the late block was acknowledged";
    }
}
