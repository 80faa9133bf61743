// The event buffer as the program sees it: count, blocks, acknowledgement,
// rewind, clear, the logged-event mask and the stamps of the logger's clock.
#include "ModelHarness.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace kvr::sim;
using namespace kvr::sim::test;

namespace {

QByteArray stamped(int n, quint32 stamp)
{
    QByteArray r = bytes({0xF0, 0x10, 0, n & 0xFF, 0, 0x01, 0, 0, 0, 0});
    qToLittleEndian<quint32>(stamp, r.data() + 6);
    return r;
}

int count(Model &m)
{
    const QByteArray d = m.data('E');
    return quint8(d[0]) << 8 | quint8(d[1]);
}

QByteArray blockData(Model &m)
{
    const QByteArray d = m.data('F');
    const int length = quint8(d[0]) << 8 | quint8(d[1]);
    return d.mid(2, length);
}

} // namespace

TEST(EventDelivery, BlocksHoldAtMostHundredRecordsAndGRemovesThem)
{
    Model m;
    for (int i = 0; i < 250; ++i)
        m.storeRaw(stamped(i, 1000 + i));
    EXPECT_EQ(count(m), 250);

    const QByteArray first = blockData(m);
    EXPECT_EQ(first.size(), 1000);
    EXPECT_EQ(blockData(m), first) << "without G the same block comes again";
    EXPECT_EQ(m.send('G'), QByteArrayLiteral("R3bG"));
    EXPECT_EQ(count(m), 150);

    QByteArray second = blockData(m);
    EXPECT_EQ(quint8(second[3]), 100) << "the next block starts where the first ended";
    m.send('G');
    EXPECT_EQ(blockData(m).size(), 500);
    m.send('G');
    EXPECT_EQ(blockData(m).size(), 0);
    EXPECT_EQ(count(m), 0);
    m.send('G'); // nothing handed out: harmless
    EXPECT_EQ(count(m), 0);
}

TEST(EventDelivery, RewindDeliversStoredEventsAgainFromTheGivenTime)
{
    Model m;
    // Stamps on 1 Feb 2024 at 12:00, 12:30 (with the daylight-saving mark) and 13:00.
    const quint32 t1200 = LoggerClock::secondsOf(2024, 2, 1, 12, 0, 0);
    m.storeRaw(stamped(1, t1200));
    m.storeRaw(stamped(2, (t1200 + 1800) | LoggerClock::DstMark));
    m.storeRaw(stamped(3, t1200 + 3600));
    blockData(m);
    m.send('G');
    ASSERT_EQ(count(m), 0);

    // Payload: 0, minute, hour, day, month, year mod 100 (binary).
    EXPECT_EQ(m.send(23, bytes({0, 30, 12, 1, 2, 24})), QByteArrayLiteral("R3bG"));
    const QByteArray again = blockData(m);
    ASSERT_EQ(again.size(), 20);
    EXPECT_EQ(quint8(again[3]), 2);
    EXPECT_EQ(quint8(again[13]), 3);

    m.send(23, bytes({0, 0, 0, 1, 1, 15}));
    EXPECT_EQ(count(m), 3);
    m.send(23, bytes({0, 0, 0, 1, 1, 99}));
    EXPECT_EQ(count(m), 0);
}

TEST(EventDelivery, ClearEmptiesTheBufferAndLogsTheClear)
{
    Model m;
    for (int i = 0; i < 5; ++i)
        m.storeRaw(stamped(i, 100));
    blockData(m); // a block in flight is gone too
    EXPECT_EQ(m.send(0x92), QByteArrayLiteral("R3b"));
    const QByteArray left = blockData(m);
    ASSERT_EQ(left.size(), 10);
    EXPECT_EQ(left.left(2), bytes({0xF0, 0xFD}));
    m.send('G');
    m.send(23, bytes({0, 0, 0, 1, 1, 15}));
    EXPECT_EQ(count(m), 1) << "cleared events are gone for a rewind as well";
}

TEST(EventDelivery, MaskLeavesOutTheKindsItClears)
{
    struct Case {
        int bit;
        QByteArray record;
    };
    const Case cases[] = {
        {0, bytes({0xF0, 0x12, 0, 0, 0, 0x01})},          // one-minute lockout
        {1, bytes({0xF0, 0x14, 0, 0, 0, 0x01})},          // door forced open
        {2, bytes({0xF0, 0x13, 0, 0, 0, 0x01})},          // door open too long
        {3, bytes({0xF0, 0x10, 0, 0, 0, 0x01})},          // egress activated
        {3, bytes({0xF0, 0x11, 0, 0, 0, 0x01})},          // egress released
        {4, bytes({0x41, 0x23, 0x4F, 0xFF, 0xFF, 0x01})}, // invalid code
        {-1, bytes({0x00, 0x00, 0, 3, 0x49, 0x01})},      // an access is always logged
        {-1, bytes({0xF0, 0x80, 0, 0, 0, 0x01})},         // so is a controller going offline
    };
    for (const Case &c : cases) {
        for (int bit = 0; bit < 5; ++bit) {
            Model m;
            const quint8 mask = quint8(0xFF & ~(1 << bit));
            m.send(20, QByteArray(QByteArray(1, char(mask)) + QByteArray(9, char(0xFF))));
            m.storeRaw(c.record + QByteArray(4, '\0'));
            EXPECT_EQ(count(m), c.bit == bit ? 0 : 1)
                << c.record.toHex().constData() << " mask " << int(mask);
        }
    }
}

TEST(EventDelivery, StampsFollowTheClockCommand)
{
    Model m;
    // 5 March 2024 14:07:09, a Tuesday, without daylight-saving rules.
    m.send(16, bytes({0x09, 0x07, 0x14, 0x05, 0x03, 0x24, 0x02}));
    m.now += 65000;
    bool stored = false;
    QString error;
    ASSERT_TRUE(m.device.inject({EventKind::EgressActivated, 0, 0}, m.now, &error, &stored));
    const QByteArray block = blockData(m);
    ASSERT_EQ(block.size(), 20); // "Time & Date set on KVR1", then the egress
    EXPECT_EQ(block.left(2), bytes({0xF0, 0xFE}));
    EXPECT_EQ(EventBuffer::stampOf(block), LoggerClock::secondsOf(2024, 3, 5, 14, 7, 9));
    EXPECT_EQ(EventBuffer::stampOf(block.mid(10)), LoggerClock::secondsOf(2024, 3, 5, 14, 8, 14));

    // Across a month end the calendar, not the seconds, moves on: 30 April 23:59:30 + 60 s.
    m.send(16, bytes({0x30, 0x59, 0x23, 0x30, 0x04, 0x24, 0x02}));
    m.now += 60000;
    m.device.logEvent(bytes({0xF0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}), m.now);
    EXPECT_EQ(EventBuffer::stampOf(m.device.events().record(m.device.events().size() - 1)),
              LoggerClock::secondsOf(2024, 5, 1, 0, 0, 30));
}

TEST(EventDelivery, DaylightSavingRulesMarkSummerStamps)
{
    // Rules as the program sends them for a European zone: summer from the
    // last Sunday of March, standard again from the last Sunday of October,
    // one hour; the end day goes on the wire less the offset in hours.
    const QByteArray rules = bytes({0x80, 3, 5, 0x00, 10, 5 - 1, 60});
    struct Case {
        QByteArray time; // BCD s m h D M Y, weekday
        bool summer;
    };
    const Case cases[] = {
        {bytes({0, 0, 0x12, 0x15, 0x07, 0x24, 1}), true},  // 15 July
        {bytes({0, 0, 0x12, 0x15, 0x01, 0x24, 1}), false}, // 15 January
        {bytes({0, 0, 0x01, 0x31, 0x03, 0x24, 0}), false}, // 31 March 01:00, before the change
        {bytes({0, 0, 0x03, 0x31, 0x03, 0x24, 0}), true},  // 31 March 03:00
        {bytes({0, 0, 0x03, 0x27, 0x10, 0x24, 0}), false}, // 27 October 03:00
    };
    for (const Case &c : cases) {
        Model m;
        m.send(16, QByteArray(c.time + rules));
        m.device.logEvent(bytes({0xF0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}), m.now);
        const quint32 stamp = EventBuffer::stampOf(m.device.events().record(1));
        EXPECT_EQ((stamp & LoggerClock::DstMark) != 0, c.summer) << c.time.toHex().constData();
        EXPECT_EQ(stamp & ~LoggerClock::DstMark,
                  EventBuffer::stampOf(m.device.events().record(0)) & ~LoggerClock::DstMark);
    }
    // A plain clock command drops the rules again.
    Model m;
    m.send(16, QByteArray(cases[0].time + rules));
    m.send(16, cases[0].time);
    EXPECT_FALSE(m.device.clock().rulesEnabled());
}

TEST(EventDelivery, FullBufferDropsTheOldestAndKeepsTheReadPosition)
{
    DeviceConfig config = quietConfig();
    config.bufferCapacity = 150;
    Model m(config);
    for (int i = 0; i < 120; ++i)
        m.storeRaw(stamped(i, 1000 + i));
    blockData(m);
    m.send('G'); // 100 delivered, 20 waiting
    for (int i = 120; i < 180; ++i)
        m.storeRaw(stamped(i, 1000 + i));
    EXPECT_EQ(m.device.events().size(), 150);
    EXPECT_EQ(count(m), 80);
    EXPECT_EQ(quint8(blockData(m)[3]), 100);
}
