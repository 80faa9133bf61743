// The seeded everyday traffic: every kind of record appears, the records
// keep to the layout the program decodes, and keypad events change the
// logger's own users and controllers the way the events say.
#include "KeypadCode.h"
#include "ModelHarness.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace kvr::sim;
using namespace kvr::sim::test;

namespace {

// What distinguishes one kind of record from another for the decoder.
QString signature(const QByteArray &r)
{
    const int group = quint8(r[0]) >> 4;
    const int b1 = quint8(r[1]), value = quint8(r[2]) << 8 | quint8(r[3]), b4 = quint8(r[4]);
    switch (group) {
    case 0x0:
    case 0x1:
        return QStringLiteral("%1/%2").arg(group).arg(b4, 2, 16);
    case 0x3:
        return value >= 0xFFFD ? QStringLiteral("3/%1/%2").arg(value, 4, 16).arg(value == 0xFFFF ? b1 : 0)
                               : QStringLiteral("3/%1").arg(b1);
    case 0x7:
    case 0xF:
        return QStringLiteral("%1/%2").arg(group, 1, 16).arg(b1, 2, 16);
    default:
        return QString::number(group, 16);
    }
}

Model trafficModel(quint64 seed, double rate)
{
    DeviceConfig config = quietConfig();
    config.seed = seed;
    config.eventsPerMinute = rate;
    config.bufferCapacity = 100000;
    return Model(config);
}

} // namespace

TEST(Traffic, MakesEveryKindOfRecord)
{
    Model m = trafficModel(7, 60);
    m.device.preload(30000, 0);
    QSet<QString> seen;
    for (int i = 0; i < m.device.events().size(); ++i)
        seen.insert(signature(m.device.events().record(i)));

    QStringList expected;
    for (const char *a : {"41", "42", "45", "49", "4b"})
        expected << QStringLiteral("0/") + QLatin1StringView(a);
    expected << QStringLiteral("1/4a") << QStringLiteral("1/4e") << QStringLiteral("2");
    expected << QStringLiteral("3/0") << QStringLiteral("3/1") << QStringLiteral("3/2")
             << QStringLiteral("3/fffd/0") << QStringLiteral("3/fffe/0") << QStringLiteral("3/ffff/0")
             << QStringLiteral("3/ffff/1") << QStringLiteral("4");
    for (int sub : {0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x90, 0x91, 0x98, 0x99})
        expected << QStringLiteral("7/%1").arg(sub, 2, 16);
    for (int sub : {0x10, 0x11, 0x12, 0x13, 0x14, 0x80, 0x81, 0xE1, 0xE2, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF})
        expected << QStringLiteral("f/%1").arg(sub, 2, 16);
    for (const QString &s : expected)
        EXPECT_TRUE(seen.contains(s)) << qPrintable(s);
}

TEST(Traffic, RecordsKeepToTheDecodedLayout)
{
    Model m = trafficModel(3, 60);
    m.device.preload(5000, 0);
    quint32 lastStamp = 0;
    for (int i = 0; i < m.device.events().size(); ++i) {
        const QByteArray r = m.device.events().record(i);
        const int group = quint8(r[0]) >> 4, controller = quint8(r[5]) >> 4;
        const bool loggerEvent = group == 0xF && quint8(r[1]) >= 0xFB;
        if (!loggerEvent) {
            EXPECT_LE(controller, 7) << qPrintable(TrafficGenerator::describe(r));
            EXPECT_TRUE(m.device.site().configured(controller) || group == 0x3)
                << qPrintable(TrafficGenerator::describe(r));
        }
        if (group == 0x0 || group == 0x1) {
            EXPECT_LT(quint8(r[2]) << 8 | quint8(r[3]), 800);
        }
        if (group == 0x1) {
            EXPECT_LT((quint8(r[0]) & 0x0F) << 8 | quint8(r[1]), 800);
        }
        if (group == 0xF && (quint8(r[1]) == 0xE1 || quint8(r[1]) == 0xE2)) {
            EXPECT_LE(quint8(r[2]), 2); // series 1..3
        }
        const quint32 stamp = EventBuffer::stampOf(r);
        EXPECT_GE(stamp, lastStamp) << i;
        lastStamp = stamp;
    }
}

TEST(Traffic, SameSeedSameTrafficOtherSeedOther)
{
    const auto run = [](quint64 seed) {
        Model m = trafficModel(seed, 20);
        for (qint64 t = 0; t <= 3600000; t += 1000)
            m.device.advanceTo(t);
        QByteArray all;
        for (int i = 0; i < m.device.events().size(); ++i)
            all += m.device.events().record(i);
        return all;
    };
    const QByteArray a = run(11);
    EXPECT_EQ(run(11), a);
    EXPECT_NE(run(12), a);
    // About 20 a minute for an hour (plus follow-ups such as egress releases).
    EXPECT_GT(a.size() / 10, 900);
    EXPECT_LT(a.size() / 10, 1800);
}

TEST(Traffic, KeypadEventsChangeTheLoggersOwnRecords)
{
    Model m;
    SimSite &site = m.device.site();
    const auto inject = [&](EventRequest r) {
        bool stored = false;
        QString error;
        EXPECT_TRUE(m.device.inject(r, m.now, &error, &stored)) << qPrintable(error);
        return m.device.events().record(m.device.events().size() - 1);
    };

    // ELC time 300 s on controller 1 door 1: the value goes out whole, the byte keeps the low part.
    QByteArray r = inject({EventKind::SettingChanged, 0, 0, -1, 0x83, 300});
    EXPECT_EQ(r.left(4), bytes({0x70, 0x83, 0x01, 0x2C}));
    EXPECT_EQ(site.setting(0, 4), 44);
    // High security mode 1 on door 2: bits 6-7 of its option byte hold 3 - 1.
    inject({EventKind::SettingChanged, 0, 1, -1, 0x88, 1});
    EXPECT_EQ(site.setting(0, 3) >> 6, 2);
    // DOTL 1000 s on door 2, big-endian in bytes 10 and 11.
    inject({EventKind::SettingChanged, 0, 1, -1, 0x85, 1000});
    EXPECT_EQ(site.setting(0, 10), 0x03);
    EXPECT_EQ(site.setting(0, 11), 0xE8);

    // A code added at the keypad of controller 2 lands in a free slot with that controller's default mode.
    r = inject({EventKind::CodeAdded, 1});
    int user = quint8(r[2]) << 8 | quint8(r[3]);
    EXPECT_EQ(r.left(2), bytes({0x30, 0x01}));
    EXPECT_TRUE(site.userHasCode(user));
    EXPECT_EQ(site.outputModes(user, 1), 0x01);
    EXPECT_EQ(m.data('A', bytes({user >> 8, user & 0xFF, 1})).left(5), site.userCode(user));
    // ...and deleted again.
    r = inject({EventKind::CodeDeleted, 1, -1, user});
    EXPECT_EQ(r.left(4), bytes({0x30, 0x00, user >> 8, user & 0xFF}));
    EXPECT_FALSE(site.userHasCode(user));

    // Wiping the codes of controller 1 clears its mode byte in every user.
    inject({EventKind::CodesWiped, 0});
    for (int u = 0; u < SimSite::UserSlots; ++u)
        ASSERT_EQ(site.outputModes(u, 0), 0) << u;
    // With the modes gone an access there is refused.
    r = inject({EventKind::Access, 0, 0, 1});
    EXPECT_EQ(quint8(r[4]), 0x42);

    // A new management code at controller 4.
    const QByteArray before = site.managementCode(3);
    r = inject({EventKind::ManagementCodeAdded, 3});
    EXPECT_EQ(r.left(4), bytes({0x30, 0x01, 0xFF, 0xFF}));
    EXPECT_NE(site.managementCode(3), before);
    EXPECT_FALSE(KeypadCode::isNone(site.managementCode(3)));
}

TEST(Traffic, AccessActionsFollowTheUsersModes)
{
    Model m;
    SimSite &site = m.device.site();
    const auto access = [&](int user, int door) {
        bool stored = false;
        QString error;
        EXPECT_TRUE(m.device.inject({EventKind::Access, 0, door, user}, m.now, &error, &stored))
            << qPrintable(error);
        return quint8(m.device.events().record(m.device.events().size() - 1)[4]);
    };
    site.setOutputModes(0, 0, 0x09); // door 1 momentary, door 2 toggle
    site.setOutputModes(1, 0, 0x00);
    EXPECT_EQ(access(0, 0), 0x49);
    EXPECT_EQ(access(0, 1), 0x45); // toggled on
    EXPECT_EQ(access(0, 1), 0x41); // and off
    EXPECT_EQ(access(1, 0), 0x42);
    // Controller 1 lets a momentary code cancel a toggled-open door.
    site.setOutputModes(1, 0, 0x04); // door 2 momentary
    EXPECT_EQ(access(0, 1), 0x45);
    EXPECT_EQ(access(1, 1), 0x4B);
    EXPECT_EQ(access(1, 1), 0x49);
}

TEST(Traffic, PreloadStampsThePastInOrder)
{
    Model m = trafficModel(5, 0);
    m.now = 3600000;
    EXPECT_EQ(m.device.preload(200, m.now), 200);
    EXPECT_EQ(m.device.events().size(), 200); // follow-ups such as egress releases count too
    const quint32 now = m.device.clock().stampAt(m.now);
    EXPECT_LT(EventBuffer::stampOf(m.device.events().record(0)), now - 3600 * 4);
    EXPECT_LE(EventBuffer::stampOf(m.device.events().record(199)), now);
}
