// The controller transfers against a scripted logger: what is sent, in which
// order, what the operator is asked and told, and what a failure leaves.
#include "site/ScriptedLoggerChannel.h"
#include "support/FakeMessageService.h"
#include "support/FakeShell.h"

#include "common/AppState.h"
#include "controllers/ControllerTransfers.h"
#include "controllers/LoggerControllerRecord.h"
#include "site/SiteDataFile.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

using Answer = test::ScriptedLoggerChannel::Answer;

// Drives ControllerTransfers with no logger behind it: the channel hands back scripted answers and
// records the commands, while the shell, the message service and the hooks record what the
// operator would see and what was run. A test queues answers, calls a transfer and then compares
// the recordings. The hooks and the panel callback write to one list, hooksRun, so their order
// relative to each other can be checked. Recordings pile up during a test, so loops over several
// cases clear the ones they check before each pass. usersOk decides what both user hooks return.
struct Transfers : ::testing::Test {
    AppState state;
    SiteData site;
    test::ScriptedLoggerChannel channel;
    test::FakeShell shell;
    test::FakeMessageService messages;
    QList<std::pair<int, QByteArray>> reports;
    QStringList hooksRun;
    bool usersOk = true;
    // Declared last, so it is destroyed first, while the objects it was built on still exist.
    std::unique_ptr<ControllerTransfers> transfers;

    void SetUp() override
    {
        SiteDataFile::setDefaults(site);
        // Slot 1 is the one with a controller. Slot 0 stays at type 0 and serves as the slot
        // without one.
        site.Controllers[1].Type = 4;
        site.Controllers[1].Door1Name = u"Lab 1"_s;
        ControllerTransfers::Hooks hooks;
        // A nonzero first byte counts as a controller error and returns true, so the reply must
        // hold at least one byte.
        hooks.reportControllerErrors = [this](int slot, const QByteArray &reply) {
            reports.append({slot, reply});
            return reply.at(0) != 0;
        };
        hooks.fetchAllUsers = [this] {
            hooksRun << u"fetch users"_s;
            return usersOk;
        };
        hooks.sendAllUsers = [this] {
            hooksRun << u"send users"_s;
            return usersOk;
        };
        hooks.saveSiteData = [this] { hooksRun << u"save"_s; };
        transfers = std::make_unique<ControllerTransfers>(state, site, channel, shell, messages, hooks);
    }
    // Byte 0 of a command is the count of bytes after it and byte 1 is the code, so at(1) picks
    // 'q' out of the command 2, 'q', 1.
    QList<char> codes() const
    {
        QList<char> out;
        for (const auto &call : channel.calls)
            out << call.command.at(1);
        return out;
    }
    // Questions and errors land in the same list, so the titles show both what was asked and
    // whether an error followed.
    QStringList titles() const
    {
        QStringList out;
        for (const MessageRequest &m : messages.shown)
            out << m.title;
        return out;
    }
    void panel(bool on) { hooksRun << (on ? u"panel on"_s : u"panel off"_s); }
};

// Builds a good answer to 'K': the records in slot order without gaps, then two zero bytes. Eight
// records of 114 bytes make 912 + 2 = 914, the count the fetch asks for.
QByteArray allControllersReply(const SiteData &site)
{
    QByteArray reply;
    for (const ControllerStruct &c : site.Controllers)
        reply += LoggerControllerRecord::encode(c);
    return reply + QByteArray("\0\0", 2);
}

TEST_F(Transfers, GetSettingsReadsTheMaskAndEverySlot)
{
    SiteData logger;
    SiteDataFile::setDefaults(logger);
    logger.Controllers[0].Type = 6;
    logger.Controllers[0].Door1Name = u"Front Entrance"_s;
    logger.Controllers[3].Type = 3;
    logger.Controllers[3].Door1Name = u"Server Room"_s;
    logger.Controllers[3].Settings[4] = 33;
    QByteArray reply = allControllersReply(logger);
    // A record starts with its type byte, so the one of record 3 sits at 3 * 114 = 342.
    reply[3 * LoggerControllerRecord::Size] = char(0x20); // a type the catalogue does not know
    QByteArray settings(12, char(0xFF));
    // 0xF5 is 1111 0101: the clear bit 1 turns LogDoorForcedOpen off and the clear bit 3 turns
    // LogEgress off, while the set bits leave their events logged.
    settings[0] = char(0xF5); // door forced open and egress left out

    // Answers are used up in order: the mask goes to 'I', the records go to 'K'.
    channel.answers = {{true, settings}, {true, reply}};
    transfers->GetSettingsFromLoggerMenuItemClick();

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, u"Retrieve current settings from Calvex Event Logger?"_s);
    EXPECT_EQ(messages.shown[0].title, u"Confirm Transfer"_s);
    EXPECT_EQ(codes(), (QList<char>{'I', 'K'}));
    EXPECT_EQ(channel.calls[0].count, 12);
    EXPECT_EQ(channel.calls[1].count, 914);
    EXPECT_EQ(channel.calls[1].firstByteTimeoutMs, 200);
    EXPECT_TRUE(state.LogOneMinLockout);
    EXPECT_FALSE(state.LogDoorForcedOpen);
    EXPECT_TRUE(state.LogDOTL);
    EXPECT_FALSE(state.LogEgress);
    EXPECT_TRUE(state.LogInvalidCode);
    EXPECT_EQ(site.Controllers[0], logger.Controllers[0]);
    // Record 3: no controller, but its names and settings are taken.
    EXPECT_EQ(site.Controllers[3].Type, 0);
    EXPECT_EQ(site.Controllers[3].Door1Name, u"Server Room"_s);
    EXPECT_EQ(site.Controllers[3].Settings[4], 33);
    EXPECT_EQ(shell.statusTexts, (QStringList{u"Retrieving settings from Calvex Event Logger"_s, u"<hint>"_s}));
    // Depth 0 shows that the busy state was closed again, and a single start shows that one span
    // covers both commands.
    EXPECT_EQ(shell.busyDepth, 0);
    EXPECT_EQ(shell.busyStarts, 1);
    EXPECT_TRUE(hooksRun.isEmpty()) << "the slots are saved with the next save, not here";
}

TEST_F(Transfers, GetSettingsFailureChangesNothing)
{
    const SiteData before = site;
    // Three ways to fail: 'I' fails, 'I' succeeds but 'K' fails, and 'K' succeeds with 500 bytes
    // instead of 914. The all-zero mask would clear LogDoorForcedOpen if it were applied, so the
    // flag still being true proves that it was not.
    for (const QList<Answer> &script : {QList<Answer>{{false, {}}},
                                        QList<Answer>{{true, QByteArray(12, '\0')}, {false, {}}},
                                        QList<Answer>{{true, QByteArray(12, '\0')}, {true, QByteArray(500, '\0')}}}) {
        messages.shown.clear();
        channel.answers = script;
        transfers->GetSettingsFromLoggerMenuItemClick();
        ASSERT_EQ(messages.shown.size(), 2);
        EXPECT_EQ(messages.shown[1].text, u"Communication Error with Calvex Event Logger."_s);
        EXPECT_EQ(messages.shown[1].icon, MsgIcon::Error);
        EXPECT_TRUE(state.LogDoorForcedOpen) << "the mask is taken only when both succeeded";
        EXPECT_EQ(site.Controllers, before.Controllers);
    }
    // No to the question: nothing asked of the logger.
    channel.calls.clear();
    messages.answers = {MsgNo};
    transfers->GetSettingsFromLoggerMenuItemClick();
    EXPECT_TRUE(channel.calls.isEmpty());
}

TEST_F(Transfers, SendSettingsSendsTheMaskThenEverySlot)
{
    state.LogEgress = false;
    // One answer for the mask and one for each of the eight slots.
    channel.answers = QList<Answer>(9, Answer{true, {}});
    transfers->SendSettingsToLoggerMenuItemClick();
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, u"Transfer current settings to Calvex Event Logger?"_s);
    ASSERT_EQ(channel.calls.size(), 9);
    // 0x0b counts the 11 bytes after it, 0x14 is command 20, and 0xf7 is 1111 0111: bit 3 is clear
    // because LogEgress is off, the same bit that carries it when reading.
    EXPECT_EQ(channel.calls[0].command, QByteArray::fromHex("0b14f7ffffffffffffffffff").left(12));
    for (int slot = 0; slot < 8; ++slot) {
        // Call 0 was the mask, so slot n is found at call n + 1.
        const QByteArray &cmd = channel.calls[slot + 1].command;
        ASSERT_EQ(cmd.size(), 117);
        // The length byte does not count itself: 1 code byte + 1 slot byte + 114 record bytes =
        // 116.
        EXPECT_EQ(uint8_t(cmd[0]), 116);
        EXPECT_EQ(cmd[1], 21);
        EXPECT_EQ(cmd[2], slot);
        EXPECT_EQ(cmd.mid(3), LoggerControllerRecord::encode(site.Controllers[size_t(slot)]));
    }
    EXPECT_EQ(uint8_t(channel.calls[1].command[3]), 0xF0) << "no controller goes as F0";
    // Call 2 carries slot 1, whose type 4 goes out as 0x11: the byte sent is an encoding, not the
    // Type value itself.
    EXPECT_EQ(uint8_t(channel.calls[2].command[3]), 0x11);
    EXPECT_EQ(shell.statusTexts.first(), u"Transferring settings to Calvex Event Logger"_s);
    EXPECT_EQ(shell.busyDepth, 0);
}

TEST_F(Transfers, SendSettingsStopsAtTheFirstFailure)
{
    const struct {
        const char *name;
        // Index into the recorded calls, where 0 is the mask. Call 4 is therefore slot 3, which
        // makes five calls and leaves slots 4 to 7 unsent.
        int failingCall;
        int calls;
    } cases[] = {{"command 20 refused: no slot sent", 0, 1}, {"slot 3 refused", 4, 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        channel.calls.clear();
        messages.shown.clear();
        channel.answers = QList<Answer>(9, Answer{true, {}});
        // The answers after the failing one stay good, so a transfer that carried on would show up
        // as extra calls.
        channel.answers[c.failingCall].ok = false;
        transfers->SendSettingsToLoggerMenuItemClick();
        EXPECT_EQ(channel.calls.size(), c.calls);
        EXPECT_EQ(titles(), (QStringList{u"Confirm Transfer"_s, u"Error"_s}));
        EXPECT_EQ(messages.shown[1].text, u"Communication Error with Calvex Event Logger."_s);
    }
}

// Code 22 passes the record on to the controller and asks for a three-byte answer; code 21 asks
// for no reply bytes. A slot of type 0 falls back to 21 even with the box ticked.
TEST_F(Transfers, SendControllerSlotPassesItOnOnlyForAControllerWithTheBoxTicked)
{
    const struct {
        const char *name;
        int slot;
        bool toController;
        Answer answer;
        char code;
        int count;
        int reports;
        bool error;
    } cases[] = {
        {"to the controller", 1, true, {true, QByteArray("\xEB\1\x11", 3)}, 22, 3, 1, false},
        {"box not ticked", 1, false, {true, {}}, 21, 0, 0, false},
        {"no controller", 0, true, {true, {}}, 21, 0, 0, false},
        {"22 fails: no report", 1, true, {false, {}}, 22, 3, 0, true},
        {"21 fails", 1, false, {false, {}}, 21, 0, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        channel.calls.clear();
        messages.shown.clear();
        reports.clear();
        shell.statusTexts.clear();
        channel.answers = {c.answer};
        // The result tells whether the command succeeded, not whether the controller was content:
        // in the first case the answer starts with 0xEB, which the hook takes as an error, and the
        // result is still true.
        EXPECT_EQ(transfers->SendControllerSlot(c.slot, c.toController), c.answer.ok);
        ASSERT_EQ(channel.calls.size(), 1);
        EXPECT_EQ(channel.calls[0].command.at(1), c.code);
        EXPECT_EQ(channel.calls[0].count, c.count);
        // 22 allows ten seconds for the first byte of the controller's answer; 21 passes 0.
        EXPECT_EQ(channel.calls[0].firstByteTimeoutMs, c.code == 22 ? 10000 : 0);
        EXPECT_EQ(reports.size(), c.reports);
        if (c.reports) {
            EXPECT_EQ(reports[0].first, c.slot);
            EXPECT_EQ(reports[0].second, c.answer.reply);
        }
        EXPECT_EQ(messages.shown.size(), c.error ? 1 : 0);
        if (c.error) {
            EXPECT_EQ(messages.shown[0].text, u"Communication Error with Calvex Event Logger.\r"
                                              u"Controller Settings not updated on Calvex Event Logger."_s);
        }
        EXPECT_EQ(shell.statusTexts, (QStringList{u"Updating Controller"_s, u"<hint>"_s}));
    }
}

// Slots count from 0 but the operator sees them from 1, so slot 1 is asked about as Controller 2
// and still goes out as 1 in the command.
TEST_F(Transfers, UploadAsksWaitsReportsAndOffersTheUsers)
{
    messages.answers = {MsgYes, MsgYes};
    // A first byte of 0 makes the report hook return false, meaning no error, and the offer to
    // retrieve the users follows.
    channel.answers = {{true, QByteArray(3, '\0')}};
    transfers->UploadFrom(1, [this](bool on) { panel(on); });
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[0].title, u"Confirm Upload"_s);
    EXPECT_EQ(messages.shown[0].text,
              u"Upload from Controller 2?\r\rThis operation will take up to 2 minute 30 seconds."_s);
    EXPECT_EQ(messages.shown[0].defaultButton, MsgNo);
    EXPECT_EQ(messages.shown[1].title, u"Retrieve Users"_s);
    EXPECT_EQ(channel.calls[0].command, QByteArray("\2q\1", 3));
    EXPECT_EQ(channel.calls[0].count, 3);
    // 150000 ms is the 2 minutes 30 seconds announced in the question.
    EXPECT_EQ(channel.calls[0].firstByteTimeoutMs, 150000);
    EXPECT_TRUE(channel.calls[0].showBusy);
    EXPECT_EQ(reports.size(), 1);
    // The panel is back on before the users are fetched, and the save comes after the fetch has
    // succeeded.
    EXPECT_EQ(hooksRun, (QStringList{u"panel off"_s, u"panel on"_s, u"fetch users"_s, u"save"_s}));
    EXPECT_EQ(shell.statusTexts, (QStringList{u"Uploading users from Controller 2"_s, u"<hint>"_s}));
}

TEST_F(Transfers, UploadRefusalsAndFailures)
{
    // No controller in the slot.
    transfers->UploadFrom(0, [this](bool on) { panel(on); });
    // One message in all: the refusal takes the place of the question.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, u"Controller is not setup correctly.\r\rMemory cannot be uploaded."_s);
    // No to the question (the default).
    messages.shown.clear();
    transfers->UploadFrom(1, [this](bool on) { panel(on); });
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(channel.calls.isEmpty());
    // The logger does not answer: one error, no offer of the users.
    messages.shown.clear();
    messages.answers = {MsgYes};
    // No channel answer is queued at this point, which has to count as a failed command.
    transfers->UploadFrom(1, [this](bool on) { panel(on); });
    EXPECT_EQ(titles(), (QStringList{u"Confirm Upload"_s, u"Error"_s}));
    // hooksRun has not been cleared since the test began, so this also shows that the refused and
    // the declined upload left the panel alone. After a failed command the panel still comes back
    // on.
    EXPECT_EQ(hooksRun, (QStringList{u"panel off"_s, u"panel on"_s}));
    // The users fetched but not wanted, or failing: no save.
    for (const bool ok : {true, false}) {
        hooksRun.clear();
        usersOk = ok;
        // In the first pass the users are declined, so usersOk plays no part. In the second they
        // are accepted and the fetch returns false.
        messages.answers = {MsgYes, ok ? MsgNo : MsgYes};
        channel.answers = {{true, QByteArray(3, '\0')}};
        transfers->UploadFrom(1, [](bool) {});
        EXPECT_FALSE(hooksRun.contains(u"save"_s));
    }
}

// The users go out while the panel is off. If sending them fails, 'r' is held back but the panel
// is still switched on again. No to the first question ends everything before the panel is
// touched.
TEST_F(Transfers, ReprogramSendsTheUsersFirstWhenAsked)
{
    const struct {
        const char *name;
        QList<MsgButton> answers;
        bool usersOk;
        bool sendsR;
        QStringList hooks;
    } cases[] = {
        {"users first", {MsgYes, MsgYes}, true, true, {u"panel off"_s, u"send users"_s, u"panel on"_s}},
        {"users first fail: no r", {MsgYes, MsgYes}, false, false, {u"panel off"_s, u"send users"_s, u"panel on"_s}},
        {"without the users", {MsgYes, MsgNo}, true, true, {u"panel off"_s, u"panel on"_s}},
        {"not at all", {MsgNo}, true, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        channel.calls.clear();
        messages.shown.clear();
        hooksRun.clear();
        reports.clear();
        usersOk = c.usersOk;
        messages.answers = c.answers;
        // Queued even for the cases that send nothing; assigning the list afresh drops an answer
        // left over from the pass before.
        channel.answers = {{true, QByteArray("\xEF\1\x11", 3)}};
        transfers->Reprogram(1, [this](bool on) { panel(on); });
        EXPECT_EQ(hooksRun, c.hooks);
        EXPECT_EQ(channel.calls.size(), c.sendsR ? 1 : 0);
        if (c.sendsR) {
            EXPECT_EQ(channel.calls[0].command, QByteArray("\2r\1", 3));
            // 360000 ms is the 6 minutes named in the question.
            EXPECT_EQ(channel.calls[0].firstByteTimeoutMs, 360000);
            EXPECT_EQ(reports.size(), 1);
        }
    }
    // The list is cleared in each pass, so this is the question from the last case, the one
    // answered No.
    EXPECT_EQ(messages.shown.at(0).text, u"Reprogram Controller 2?\r\rThis operation may take up to 6 minutes."_s);
    // Reprogramming replaces the codes the controller holds.
    EXPECT_EQ(messages.shown.at(0).defaultButton, MsgNo);
}

} // namespace
} // namespace kvr
