/*
 * Checks how a controller's reply bytes become the error text for the operator, and how that text
 * is shown. The site() data supplies door names and types, allSlots() makes up a reply, and
 * build() turns both into a report that is empty when nothing failed. The last test passes such
 * replies to ReportControllerErrors with a fake message service, which records the boxes instead
 * of opening them.
 */
#include "controllers/ControllerErrorReport.h"
#include "site/SiteData.h"

#include "FakeMessageService.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace kvr;

namespace {

// Slot 1 two doors (type 2), slot 2 one door with a stale door-2 name,
// slot 5 two doors (type 6), slot 8 unconfigured.
std::unique_ptr<SiteData> site()
{
    auto s = std::make_unique<SiteData>();
    // The slot is a zero-based index, while the reports count from one: set(4, ...) fills what is
    // shown as Controller 5.
    const auto set = [&](int slot, uint8_t type, const char *d1, const char *d2) {
        s->Controllers[size_t(slot)].Type = type;
        s->Controllers[size_t(slot)].Door1Name = QString::fromLatin1(d1);
        s->Controllers[size_t(slot)].Door2Name = QString::fromLatin1(d2);
    };
    set(0, 2, "Front", "Back");
    set(1, 1, "Store", "Old Door");
    set(4, 6, "Gate", "Yard");
    set(7, 0, "", "");
    return s;
}

QByteArray allSlots(std::initializer_list<std::pair<int, uint8_t>> failed)
{
    // Slots that are not listed keep status 0, which means no error. Each slot takes three bytes
    // with the status first, so slot 4 has its status at byte 12.
    QByteArray reply(ControllerErrorReport::AllSlotsReplySize, '\x00');
    for (auto [slot, status] : failed) {
        reply[slot * 3] = static_cast<char>(status);
        reply[slot * 3 + 1] = '\x55'; // bytes 1 and 2 are not read
        reply[slot * 3 + 2] = '\x55';
    }
    return reply;
}

} // namespace

TEST(ControllerErrorReport, StatusTexts)
{
    struct Case {
        uint8_t status;
        const char *text;
    };
    // 234 and 240 lie just outside the known range 235 to 239 and get the same text as 238. The
    // status is printed as an int because a uint8_t would come out as a character.
    for (const Case c : {Case{235, "is disconnected or without power"}, Case{236, "is not set up"},
                         Case{237, "has a Management Code error"}, Case{238, "had an unknown error"},
                         Case{239, "had a timeout error"}, Case{1, "had an unknown error"},
                         Case{234, "had an unknown error"}, Case{240, "had an unknown error"},
                         Case{255, "had an unknown error"}})
        EXPECT_EQ(ControllerErrorReport::statusText(c.status), QString::fromLatin1(c.text)) << int(c.status);
}

TEST(ControllerErrorReport, OneSlot)
{
    const auto s = site();
    struct Case {
        int index;
        QByteArray reply;
        const char *report;
    };
    // The lengths are explicit because the replies contain zero bytes, which would otherwise end
    // the string. The first row has status 0, so its non-zero bytes 1 and 2 must not raise an
    // error. 0xEB is 235, 0xEC is 236 and 0xEF is 239. An empty reply and an index beyond the
    // slots both give an empty report.
    const Case cases[] = {
        {0, QByteArray("\x00\x01\x02", 3), ""},
        {0, QByteArray("\xEB\x00\x00", 3), "Controller 1 (Front + Back) is disconnected or without power"},
        // one door: only the door-1 name, even with a door-2 name stored
        {1, QByteArray("\xEF\x00\x00", 3), "Controller 2 (Store) had a timeout error"},
        {4, QByteArray("\x01\x00\x00", 3), "Controller 5 (Gate + Yard) had an unknown error"},
        // an unconfigured slot still names its (empty) door 1
        {7, QByteArray("\xEC\x00\x00", 3), "Controller 8 () is not set up"},
        {3, QByteArray(), ""},
        {9, QByteArray("\xEC\x00\x00", 3), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ControllerErrorReport::build(*s, c.index, c.reply), QString::fromLatin1(c.report))
            << "slot " << c.index;
}

TEST(ControllerErrorReport, AllSlotsJoinTheFailedOnesWithCommaAndReturn)
{
    const auto s = site();
    // Index 8, one past the last slot, asks for all slots at once.
    EXPECT_EQ(ControllerErrorReport::build(*s, 8, allSlots({})), QString());
    EXPECT_EQ(ControllerErrorReport::build(*s, 8, allSlots({{1, 237}, {4, 239}})),
              QStringLiteral("Controller 2 (Store) has a Management Code error,\r"
                             "Controller 5 (Gate + Yard) had a timeout error"));
    EXPECT_EQ(ControllerErrorReport::build(*s, 8, allSlots({{0, 238}, {7, 235}})),
              QStringLiteral("Controller 1 (Front + Back) had an unknown error,\r"
                             "Controller 8 () is disconnected or without power"));
    // A short reply reports the controllers it holds.
    EXPECT_EQ(ControllerErrorReport::build(*s, 8, allSlots({{0, 236}, {4, 236}}).left(6)),
              QStringLiteral("Controller 1 (Front + Back) is not set up"));
}

namespace {
// Notes the cursor the operator sees while the box is up.
class CursorWatchingMessages : public test::FakeMessageService {
public:
    // The cursor is read before the call is passed on, while the box would be open. BitmapCursor
    // stands for no override cursor at all, so the test can tell that apart from an arrow that was
    // really set.
    MsgButton show(const MessageRequest &request) override
    {
        const QCursor *c = QGuiApplication::overrideCursor();
        cursorDuringBox = c ? c->shape() : Qt::BitmapCursor;
        return FakeMessageService::show(request);
    }
    Qt::CursorShape cursorDuringBox = Qt::BitmapCursor;
};
} // namespace

TEST(ControllerErrorReport, ShownAsOneWarningWithTheArrowCursor)
{
    const auto s = site();
    CursorWatchingMessages messages;
    // Without a failed slot there is no box, and the return value says so.
    EXPECT_FALSE(ReportControllerErrors(messages, *s, 8, allSlots({})));
    EXPECT_TRUE(messages.shown.isEmpty());

    // Stands for a caller that is busy with a long operation. The box needs the arrow on top of
    // this cursor, and the wait cursor must be back once the box closes.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    EXPECT_TRUE(ReportControllerErrors(messages, *s, 8, allSlots({{1, 236}, {4, 236}})));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Calvex Event Logger Error"));
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Warning);
    // One separator means that both failed controllers share a single message.
    EXPECT_EQ(messages.shown[0].text.count(QStringLiteral(",\r")), 1);
    EXPECT_EQ(messages.cursorDuringBox, Qt::ArrowCursor);
    // This has to be an ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor); // put back afterwards
    // Override cursors form a stack for the whole application, so the test takes its own off again
    // to keep it from later tests.
    QGuiApplication::restoreOverrideCursor();
}
