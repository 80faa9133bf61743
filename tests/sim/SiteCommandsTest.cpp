// The logger's copy of the site: user and controller records in and out,
// and the controllers' status answers.
#include "KeypadCode.h"
#include "ModelHarness.h"

#include <gtest/gtest.h>

using namespace kvr::sim;
using namespace kvr::sim::test;

namespace {

QByteArray userRecord(const char *code, const QByteArray &name, quint8 modes0, quint32 stamp)
{
    QByteArray r = KeypadCode::fromText(QString::fromLatin1(code));
    r += name.leftJustified(32, '\0', true);
    r += QByteArray(1, char(modes0)) + QByteArray(7, '\0');
    r += bytes({int(stamp & 0xFF), int(stamp >> 8 & 0xFF), int(stamp >> 16 & 0xFF), int(stamp >> 24)});
    return r;
}

QByteArray statusCodes(const QByteArray &reply)
{
    QByteArray s;
    for (qsizetype i = 0; i < reply.size(); i += 3)
        s += reply[i];
    return s;
}

} // namespace

TEST(SiteCommands, UserWritesAreReadBackByteForByte)
{
    Model m;
    const QByteArray name32 = QByteArray("Thirty-two characters long name!", 32);
    const QByteArray record = userRecord("12345", name32, 0x09, 0x81234567);
    ASSERT_EQ(record.size(), 49);
    for (quint8 code : {quint8(17), quint8(18)}) {
        const int slot = code == 17 ? 5 : 799;
        m.send(code, bytes({slot >> 8, slot & 0xFF}) + record);
        const QByteArray back = m.data('A', bytes({slot >> 8, slot & 0xFF, 1}));
        EXPECT_EQ(back.left(49), record) << int(code);
        EXPECT_EQ(m.data('B').mid(slot * 49, 49), record) << int(code);
    }
}

TEST(SiteCommands, AllUsersComeInSlotOrder)
{
    Model m;
    const QByteArray all = m.data('B');
    ASSERT_EQ(all.size(), 39202);
    for (int slot : {0, 1, 402, 799})
        EXPECT_EQ(all.mid(slot * 49, 49), m.device.site().userRecord(slot)) << slot;
    EXPECT_EQ(all.mid(5, 12), QByteArrayLiteral("Alice Moreau")); // name after the 5 code bytes
}

TEST(SiteCommands, ControllerRecordsUseTheTypeByteCoding)
{
    const quint8 expected[] = {0xF0, 0x00, 0x10, 0x01, 0x11, 0x02, 0x12};
    for (int type = 0; type <= 6; ++type) {
        EXPECT_EQ(SimSite::typeByte(type), expected[type]) << type;
        EXPECT_EQ(SimSite::typeFromByte(expected[type]), type) << type;
    }
    for (quint8 b : {quint8(0x03), quint8(0x20), quint8(0xF0)})
        EXPECT_EQ(SimSite::typeFromByte(b), 0) << int(b);

    Model m;
    // The demonstration site: QDC2 s3, QDC1 s2, QDC2 s1, QDC1 s3, none, QDC1 s1, QDC2 s2, none.
    const quint8 demo[] = {0x12, 0x01, 0x10, 0x02, 0xF0, 0x00, 0x11, 0xF0};
    const QByteArray all = m.data('K');
    ASSERT_EQ(all.size(), 914);
    for (int c = 0; c < 8; ++c) {
        const QByteArray one = m.data('J', bytes({c}));
        ASSERT_EQ(one.size(), 116);
        EXPECT_EQ(quint8(one[0]), demo[c]) << c;
        EXPECT_EQ(one.left(114), all.mid(c * 114, 114)) << c;
    }
    EXPECT_EQ(m.data('J', bytes({0})).mid(7, 14), QByteArrayLiteral("Front Entrance"));
}

TEST(SiteCommands, ControllerWritesAreReadBackByteForByte)
{
    Model m;
    QByteArray record = SimSite::controllerRecordFor(4, KeypadCode::fromText(u"2468"), QByteArray(32, 'D'),
                                                     "Back Door", SimSite::defaultSettings());
    record[1] = char(0x5A); // the aux byte goes back as it came
    for (quint8 code : {quint8(21), quint8(22)}) {
        m.send(code, QByteArray(1, char(4)) + record);
        EXPECT_EQ(m.data('J', bytes({4})).left(114), record) << int(code);
    }
    EXPECT_EQ(m.device.site().controllerType(4), 4);
}

TEST(SiteCommands, ControllersAnswerUserWritesWithTheirStatus)
{
    Model m;
    const QByteArray record = userRecord("13579", "Test User", 0x05, 0);
    // User 5 goes to every configured controller; slots 5 and 8 are empty and say nothing.
    QByteArray reply = m.data(17, bytes({0, 5}) + record);
    ASSERT_EQ(reply.size(), 24);
    EXPECT_EQ(statusCodes(reply), QByteArray(8, '\0'));

    bool stored = false;
    QString error;
    ASSERT_TRUE(m.device.inject({EventKind::ControllerOffline, 2}, m.now, &error, &stored));
    m.device.setControllerStatus(6, 239);
    reply = m.data(17, bytes({0, 5}) + record);
    EXPECT_EQ(statusCodes(reply), bytes({0, 0, 235, 0, 0, 0, 239, 0}));

    // A user above 399 is only for the series-3 controllers, so the others keep quiet.
    reply = m.data(17, bytes({0x01, 0xF4}) + record);
    EXPECT_EQ(statusCodes(reply), bytes({0, 0, 0, 0, 0, 0, 239, 0}));
}

TEST(SiteCommands, ControllerOperationsAnswerWithOneStatus)
{
    Model m;
    struct Case {
        quint8 code;
        int slot;
        int status;
    };
    const Case cases[] = {
        {'q', 0, 0}, {'r', 3, 0}, {'q', 4, 236}, {'r', 7, 236}, // slots 5 and 8 are not set up
    };
    for (const Case &c : cases) {
        const QByteArray reply = m.data(c.code, bytes({c.slot}));
        ASSERT_EQ(reply.size(), 3);
        EXPECT_EQ(quint8(reply[0]), c.status) << c.code << c.slot;
        EXPECT_EQ(quint8(reply[1]), c.slot);
    }
    // A controller without a management code cannot be programmed.
    QByteArray record = m.device.site().controllerRecord(1);
    record.replace(2, 5, KeypadCode::none());
    EXPECT_EQ(quint8(m.data(22, QByteArray(1, char(1)) + record)[0]), 237);
    EXPECT_EQ(quint8(m.data('r', bytes({1}))[0]), 237);
}

TEST(SiteCommands, SlowOperationsFinishWithinTheProgramsWaits)
{
    // At full scale the logger takes its time, but always less than the
    // program waits for the first reply byte: 4 s for 17, 10 s for 22,
    // 150 s for 'q', 360 s for 'r'.
    DeviceConfig config = quietConfig();
    config.operationScale = 1.0;
    for (int type = 1; type <= 6; ++type) {
        Model m(config);
        m.device.site().setControllerRecord(
            0, SimSite::controllerRecordFor(type, KeypadCode::fromText(u"4321"), "A", "B",
                                            SimSite::defaultSettings()));
        bool stored = false;
        QString error;
        for (bool offline : {false, true}) {
            if (offline)
                m.device.inject({EventKind::ControllerOffline, 0}, 0, &error, &stored);
            struct Op {
                quint8 code;
                QByteArray payload;
                qint64 limitMs;
            };
            const Op ops[] = {
                {17, bytes({0, 1}) + m.device.site().userRecord(1), 4000},
                {22, QByteArray(1, '\0') + m.device.site().controllerRecord(0), 10000},
                {'q', bytes({0}), 150000},
                {'r', bytes({0}), 360000},
            };
            for (const Op &op : ops) {
                m.device.receive(FrameParser::build(op.code, op.payload), 0);
                const auto chunks = m.device.takeOutput();
                ASSERT_EQ(chunks.size(), 3);
                EXPECT_GT(chunks[2].gapMs, 0);
                EXPECT_LT(chunks[2].gapMs, op.limitMs) << "type " << type << " code " << int(op.code);
            }
        }
    }
}

TEST(SiteCommands, UserWriteAnswersInTimeWithEveryControllerOffline)
{
    // Eight two-door series-3 controllers, all gone: the logger still answers
    // 17 before the program stops waiting for the first byte (4 s).
    DeviceConfig config = quietConfig();
    config.operationScale = 1.0;
    Model m(config);
    for (int c = 0; c < SimSite::ControllerSlots; ++c) {
        m.device.site().setControllerRecord(
            c, SimSite::controllerRecordFor(6, KeypadCode::fromText(QString::number(4321 + c)), "A", "B",
                                            SimSite::defaultSettings()));
        bool stored = false;
        QString error;
        ASSERT_TRUE(m.device.inject({EventKind::ControllerOffline, c}, 0, &error, &stored));
    }
    m.device.receive(FrameParser::build(17, QByteArray(bytes({0, 1}) + m.device.site().userRecord(1))), 0);
    const auto chunks = m.device.takeOutput();
    ASSERT_EQ(chunks.size(), 3);
    EXPECT_EQ(statusCodes(chunks[2].bytes), QByteArray(8, char(235)));
    EXPECT_LT(chunks[2].gapMs, 4000);
}

TEST(SiteCommands, UploadBringsTheCodesOnlyTheControllerHeld)
{
    Model m;
    SimSite &site = m.device.site();
    const QList<SimSite::HeldCode> held = site.heldCodes(1);
    ASSERT_EQ(held.size(), 2); // the demonstration warehouse
    EXPECT_FALSE(site.userHasCode(40));
    // A controller that does not answer 0 gives nothing.
    m.device.setControllerStatus(1, 235);
    EXPECT_EQ(quint8(m.data('q', bytes({1}))[0]), 235);
    EXPECT_FALSE(site.userHasCode(40));
    m.device.setControllerStatus(1, -1);
    EXPECT_EQ(quint8(m.data('q', bytes({1}))[0]), 0);
    for (const SimSite::HeldCode &h : held) {
        EXPECT_EQ(site.userCode(h.user), h.code);
        EXPECT_EQ(site.outputModes(h.user, 1), h.modes);
    }
    EXPECT_TRUE(site.heldCodes(1).isEmpty());
    // Reprogramming leaves the controller with the table: nothing held.
    site.addHeldCode(0, 50, KeypadCode::fromText(u"97531"), 0x05);
    EXPECT_EQ(quint8(m.data('r', bytes({0}))[0]), 0);
    EXPECT_TRUE(site.heldCodes(0).isEmpty());
    EXPECT_FALSE(site.userHasCode(50));
}
