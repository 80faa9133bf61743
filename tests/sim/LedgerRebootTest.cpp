// The record of what the logger handed out and what was acknowledged, and
// a restart between a block and its acknowledgement.
#include "ModelHarness.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace kvr::sim;
using namespace kvr::sim::test;

namespace {

struct Ledgered : Model {
    Ledgered()
    {
        for (int i = 0; i < 150; ++i)
            storeRaw(bytes({0x00, 0x00, 0x00, i % 256, 0x49, 0x01, 1, 0, 0, 0}));
        device.setLedger([this](char c, QByteArrayView records) {
            entries.emplace_back(c, int(records.size() / EventBuffer::RecordSize));
        });
    }
    std::vector<std::pair<char, int>> entries;
};

} // namespace

TEST(Ledger, RecordsBlocksHandedOutAndAcknowledged)
{
    Ledgered m;
    m.send('F');
    m.send('F'); // handed out again: not acknowledged in between
    m.send('G');
    m.device.faults().apply(u"noack", nullptr);
    m.send('G'); // not carried out: nothing removed
    m.send('F');
    m.send('G');
    m.send('G'); // nothing handed out since: removes nothing
    const std::vector<std::pair<char, int>> expected = {{'F', 100}, {'F', 100}, {'G', 100},
                                                        {'F', 50},  {'G', 50},  {'G', 0}};
    EXPECT_EQ(m.entries, expected);
}

TEST(Ledger, ARebootOnTheAcknowledgementHandsTheBlockOutAgain)
{
    Ledgered m;
    m.device.faults().apply(u"reboot=1500", nullptr);
    const QByteArray first = m.data('F');
    ASSERT_FALSE(first.isEmpty());
    EXPECT_TRUE(m.send('G').isEmpty()) << "restarting instead of answering";
    m.now = 1499;
    EXPECT_TRUE(m.send('p').isEmpty()) << "still starting up";
    m.now = 1500;
    EXPECT_EQ(m.send('p'), QByteArrayLiteral("R3b"));
    EXPECT_EQ(m.data('F'), first) << "the block in flight comes again";
    EXPECT_EQ(m.device.events().waiting(), 151) << "the restart logged its power-up";
    m.send('G');
    EXPECT_EQ(m.device.events().waiting(), 51);
    EXPECT_EQ(m.device.events().record(150).left(2), QByteArray("\xF0\xFF", 2));
}
