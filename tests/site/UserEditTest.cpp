/*
 * Checks the rules that offer door modes for a user, the byte layout of the command that writes
 * one user, and the flow that stores or deletes a user. The flow tests share one fixture: make()
 * builds a UserUpdate over the fixture's site, state and fakes, so a test can change the site, go
 * online or queue answers afterwards and the same object sees it. Its two callbacks end up in
 * reports and saves. Channel and message answers must be queued before the call that uses them;
 * with none queued, the channel fails the command.
 */
#include "FakeMessageService.h"
#include "FakeShell.h"
#include "FixedClock.h"
#include "ScriptedLoggerChannel.h"
#include "SiteFixtures.h"

#include "common/AppState.h"
#include "common/LoggerTime.h"
#include "site/LoggerUserRecord.h"
#include "site/UserEditRules.h"
#include "site/UserUpdate.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

using test::code;

// One controller and two users go through a table of types and slots. Both users hold the same
// access byte, so where their modes differ on one controller, it is the code that made the
// difference.
TEST(UserEditRules, PanelsFollowRangeAndDefaults)
{
    ControllerStruct c;
    // Two bits per door, door 1 lowest: 0x09 is binary 10 01, so door 1 has mode 1 and door 2 has
    // mode 2.
    c.Settings[37] = 0x09; // series 3 defaults: door 1 Momentary, door 2 Toggle
    // 0x06 is binary 01 10, door 1 mode 2 and door 2 mode 1. That is the reverse of the defaults
    // above, so a result shows which byte it was read from.
    UserStruct withCode{u"A"_s, code(u"1234"_s), {0x06, 0, 0, 0, 0, 0, 0, 0}, 0};
    UserStruct noCode{u"B"_s, NoCode, {0x06, 0, 0, 0, 0, 0, 0, 0}, 0};

    struct Case {
        int type;
        int slot;
        bool hasCode;
        bool d1Enabled;
        int d1Mode;
        bool d2Shown;
        bool d2Enabled;
        int d2Mode;
    };
    // A slot outside the controller's range gives a disabled list with mode 0, even though the
    // user's byte holds 2 for door 1; on a two-door type the second list is still shown. The pairs
    // 599 and 600, and 399 and 400, sit on either side of a limit.
    const Case cases[] = {
        {1, 10, true, true, 2, false, false, 0},   // one door: no second list
        {2, 10, true, true, 2, true, true, 1},     // modes from the user's byte
        {4, 450, true, false, 0, true, false, 0},  // QDC2 series 2 serves 0..399 only
        {6, 450, true, true, 2, true, true, 1},    // QDC2 series 3 serves all
        {5, 599, true, true, 2, false, false, 0},  // QDC1 series 3 serves 0..599
        {5, 600, true, false, 0, false, false, 0},
        {2, 10, false, true, 1, true, true, 1},    // no code: Momentary on series 1 and 2
        {6, 10, false, true, 1, true, true, 2},    // no code: settings byte 37 on series 3
        {5, 10, false, true, 1, false, false, 0},
        {3, 399, false, true, 1, false, false, 0},
        {3, 400, false, false, 0, false, false, 0},
    };
    for (const Case &k : cases) {
        c.Type = uint8_t(k.type);
        const ControllerChoice ch = UserEditRules::choiceFor(c, 0, k.slot, k.hasCode ? withCode : noCode);
        SCOPED_TRACE(testing::Message() << "type " << k.type << " slot " << k.slot << " code " << k.hasCode);
        EXPECT_TRUE(ch.configured);
        EXPECT_EQ(ch.door1.enabled, k.d1Enabled);
        EXPECT_EQ(ch.door1.mode, k.d1Mode);
        EXPECT_EQ(ch.door2.shown, k.d2Shown);
        EXPECT_EQ(ch.door2.enabled, k.d2Enabled);
        EXPECT_EQ(ch.door2.mode, k.d2Mode);
    }
    // Type 0 stands for no controller at this position.
    c.Type = 0;
    EXPECT_FALSE(UserEditRules::choiceFor(c, 0, 1, withCode).configured);
    // Door 2's mode goes two bits up: 2 + 1 * 4 = 6. With the last argument false, door 2 adds
    // nothing and 2 is left.
    EXPECT_EQ(UserEditRules::modeByte(2, 1, true), 6);
    EXPECT_EQ(UserEditRules::modeByte(2, 1, false), 2);
}

TEST(UserEditRules, CommandLayout)
{
    UserStruct u{u"Ann"_s, code(u"1234"_s), {1, 2, 3, 4, 5, 6, 7, 8}, 0x01020304};
    // Slot 0x1F3 needs two bytes, sent high byte first. The first byte counts those after it:
    // command, two slot bytes and a record of 49 make 52, so the whole is 53 long.
    const QByteArray cmd = UserEditRules::command(17, 0x1F3, u);
    ASSERT_EQ(cmd.size(), 53);
    EXPECT_EQ(quint8(cmd[0]), 52);
    EXPECT_EQ(quint8(cmd[1]), 17);
    EXPECT_EQ(quint8(cmd[2]), 0x01);
    EXPECT_EQ(quint8(cmd[3]), 0xF3);
    EXPECT_EQ(cmd.mid(4), LoggerUserRecord::encode(u));
}

// Slot 5 is the user under test, with a code, one door and a name stamp of 1000. As 1000 is
// neither 0 nor the clock's time, a test can tell a kept stamp from a new or a missing one.
class UserUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SiteDataFile::setDefaults(site);
        site.Controllers[0].Type = 6;
        site.Users[5] = {u"Ann"_s, code(u"1234"_s), {1, 0, 0, 0, 0, 0, 0, 0}, 1000};
    }
    UserUpdate make()
    {
        // The callbacks capture the fixture, so the returned object has to stay local to the test.
        return UserUpdate(site, state, channel, shell, messages, clock,
                          {[this](int index, const QByteArray &reply) {
                               reports.append({index, reply});
                               return true;
                           },
                           [this] { ++saves; }});
    }
    // The default code is the one slot 5 already has, so such an edit changes only the name and
    // the access byte. The 5 is mode 1 for both doors: 1 + 1 * 4.
    UserEdit edit(const QString &name, const QString &codeText = u"1234"_s)
    {
        return {name, code(codeText), {5, 0, 0, 0, 0, 0, 0, 0}};
    }
    // The clock stands still, so a stamp taken inside a call equals the one computed here after
    // it.
    uint32_t now() const { return CurrentLoggerTime(clock); }
    // Free entries stay in BackupUsers, marked with FreeBackupUser, so the records have to be
    // counted rather than read from the table's size.
    int historyCount() const
    {
        int n = 0;
        for (const auto &b : site.BackupUsers)
            n += b.UserNumber != FreeBackupUser;
        return n;
    }

    SiteData site;
    AppState state;
    test::ScriptedLoggerChannel channel;
    test::FakeShell shell;
    test::FakeMessageService messages;
    test::FixedClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 0), QTimeZone::utc()), QTimeZone::utc()};
    QList<QPair<int, QByteArray>> reports;
    int saves = 0;
};

// One object takes four edits in a row, so the history count and the save count build up from step
// to step.
TEST_F(UserUpdateTest, NameHistoryOfEdits)
{
    UserUpdate u = make();
    // A case-only change keeps the stamp and records nothing.
    EXPECT_EQ(u.storeEdit(5, edit(u"ANN"_s), false), UserUpdate::Result::Stored);
    EXPECT_EQ(site.Users[5].Name, u"ANN"_s);
    EXPECT_EQ(site.Users[5].NameValidFrom, 1000u);
    EXPECT_EQ(historyCount(), 0);
    // A rename records the old name until now.
    u.storeEdit(5, edit(u"Beth"_s), false);
    EXPECT_EQ(historyCount(), 1);
    EXPECT_EQ(site.Users[5].NameValidFrom, now());
    // The record runs from the old stamp, 1000, to the moment the new name starts, so the two
    // periods meet without a gap.
    const auto rec = NameHistory::FindBackupUser(site, 5);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->Name, u"ANN"_s);
    EXPECT_EQ(rec->ValidFrom, 1000u);
    EXPECT_EQ(rec->ValidUntil, now());
    // Naming a slot deleted before takes the deletion time.
    NameHistory::AddBackupUser(site, {9, u"Gone"_s, 777, 5});
    u.storeEdit(9, edit(u"New"_s, u"5555"_s), false);
    EXPECT_EQ(site.Users[9].NameValidFrom, 777u);
    // The two are Beth's rename and the record just planted for slot 9. Slot 9 held no name when
    // it was edited, so naming it adds none.
    EXPECT_EQ(historyCount(), 2);
    // A blank slot never used: no stamp.
    u.storeEdit(11, edit(u"Fresh"_s, QString()), false);
    EXPECT_EQ(site.Users[11].NameValidFrom, 0u);
    // Each of the four edits saves once, the case-only one included.
    EXPECT_EQ(saves, 4);
    EXPECT_TRUE(channel.calls.isEmpty()); // offline: the logger is not asked
}

// The last argument of storeEdit picks the command: true sends 17 and waits for 24 bytes, false
// sends 18 and expects none.
TEST_F(UserUpdateTest, OnlineEditsGoToTheLogger)
{
    state.Online = true;
    UserUpdate u = make();
    QByteArray reply(24, '\0');
    // One byte that is not zero lets the comparison below show that the report gets the reply as
    // it was received.
    reply[3] = char(235);
    // Answers are used in order, one for each command.
    channel.answers = {{true, reply}, {true, {}}};
    EXPECT_EQ(u.storeEdit(5, edit(u"Ann"_s), true), UserUpdate::Result::Stored);
    ASSERT_EQ(channel.calls.size(), 1);
    EXPECT_EQ(quint8(channel.calls[0].command[1]), 17);
    EXPECT_EQ(channel.calls[0].count, 24);
    EXPECT_EQ(channel.calls[0].firstByteTimeoutMs, 4000);
    EXPECT_TRUE(channel.calls[0].showBusy);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].first, 8);
    EXPECT_EQ(reports[0].second, reply);

    EXPECT_EQ(u.storeEdit(5, edit(u"Ann"_s), false), UserUpdate::Result::Stored);
    EXPECT_EQ(quint8(channel.calls[1].command[1]), 18);
    EXPECT_EQ(channel.calls[1].count, 0);
    EXPECT_EQ(reports.size(), 1); // 18 has no report
    EXPECT_TRUE(messages.shown.isEmpty());
}

// No answer is queued, so the command fails. The old name still goes into the history and the file
// is still saved; only the slot stays as it was. A new history record is therefore no proof that
// the slot changed.
TEST_F(UserUpdateTest, FailedCommandKeepsTheSlotButSavesAndKeepsHistory)
{
    state.Online = true;
    UserUpdate u = make();
    const UserStruct before = site.Users[5];
    EXPECT_EQ(u.storeEdit(5, edit(u"Renamed"_s), true), UserUpdate::Result::CommandFailed);
    EXPECT_EQ(site.Users[5], before);
    EXPECT_EQ(historyCount(), 1);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(reports.isEmpty());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].title, u"Error"_s);
    EXPECT_EQ(messages.shown[0].text, u"Communication Error with Calvex Event Logger\r\rUser not updated."_s);
    EXPECT_EQ(shell.statusTexts.last(), u"<hint>"_s);
}

// The steps share one object and one channel, so the indexes into channel.calls run on through the
// test, while messages.shown is cleared where its count matters.
TEST_F(UserUpdateTest, DeleteOfflineOnlineAndFailing)
{
    // No to the confirmation: nothing at all.
    UserUpdate u = make();
    messages.answers = {MsgNo};
    EXPECT_EQ(u.deleteUser(5), UserUpdate::Result::Cancelled);
    EXPECT_EQ(messages.shown[0].title, u"Confirm Delete"_s);
    EXPECT_EQ(messages.shown[0].text, u"Are you sure you want to delete 'Ann'?"_s);
    EXPECT_EQ(messages.shown[0].defaultButton, MsgNo);
    EXPECT_EQ(saves, 0);

    // Offline: cleared at once, no history.
    const UserStruct ann = site.Users[5];
    messages.answers = {MsgYes};
    EXPECT_EQ(u.deleteUser(5), UserUpdate::Result::Stored);
    EXPECT_EQ(site.Users[5], UserStruct{});
    EXPECT_EQ(historyCount(), 0);
    EXPECT_EQ(saves, 1);

    // Online, the logger failing: the slot stays, the file is saved.
    site.Users[5] = ann;
    // Set after the object was made: UserUpdate goes by the state at the time of the call.
    state.Online = true;
    messages.shown.clear();
    // Two answers, as a user with both a code and a door brings up the second question about the
    // controllers.
    messages.answers = {MsgYes, MsgYes};
    EXPECT_EQ(u.deleteUser(5), UserUpdate::Result::CommandFailed);
    EXPECT_EQ(site.Users[5], ann);
    // Unlike a failed rename, a failed delete writes no history.
    EXPECT_EQ(historyCount(), 0);
    EXPECT_EQ(saves, 2);
    ASSERT_EQ(messages.shown.size(), 3);
    EXPECT_EQ(messages.shown[1].title, u"Update Controllers"_s);
    EXPECT_EQ(messages.shown[1].text, u"Delete user from Controllers?"_s);
    EXPECT_EQ(messages.shown[2].text, u"Communication Error with Calvex Event Logger\r\rUsers not updated."_s);
    // Still the first call: neither the cancelled nor the offline delete sent anything.
    ASSERT_EQ(channel.calls.size(), 1);
    EXPECT_EQ(quint8(channel.calls[0].command[1]), 17);
    // A delete goes out as an ordinary user command that carries an empty record.
    EXPECT_EQ(channel.calls[0].command.mid(4), LoggerUserRecord::encode(UserStruct{}));

    // Online, succeeding with 18 (No to the controllers): history and clear.
    channel.answers = {{true, {}}};
    messages.answers = {MsgYes, MsgNo};
    EXPECT_EQ(u.deleteUser(5), UserUpdate::Result::Stored);
    EXPECT_EQ(quint8(channel.calls[1].command[1]), 18);
    EXPECT_EQ(site.Users[5], UserStruct{});
    const auto rec = NameHistory::FindBackupUser(site, 5);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->Name, u"Ann"_s);
    EXPECT_EQ(rec->ValidFrom, 1000u);
    EXPECT_EQ(rec->ValidUntil, now());

    // A user without a code (or without doors) is deleted with 18, no question.
    site.Users[6] = {u"NoCode"_s, NoCode, {1, 0, 0, 0, 0, 0, 0, 0}, 0};
    site.Users[7] = {u"NoDoors"_s, code(u"777"_s), {}, 0};
    channel.answers = {{true, {}}, {true, {}}};
    messages.shown.clear();
    messages.answers = {MsgYes, MsgYes};
    u.deleteUser(6);
    u.deleteUser(7);
    // One confirmation for each delete and nothing more.
    EXPECT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(quint8(channel.calls[2].command[1]), 18);
    EXPECT_EQ(quint8(channel.calls[3].command[1]), 18);
}

} // namespace
} // namespace kvr
