// The controller transfers through the real link against the simulated
// logger: what goes out comes back unchanged, a refused command stops the
// rest, and the controllers' answers reach the error report.
#include "link/SimProcess.h"
#include "support/FakeMessageService.h"
#include "support/FakeShell.h"

#include "common/AppState.h"
#include "common/Clock.h"
#include "controllers/ControllerSettingsRules.h"
#include "controllers/ControllerTransfers.h"
#include "controllers/LoggerControllerRecord.h"
#include "link/LoggerLink.h"
#include "site/CodeText.h"
#include "site/SiteDataFile.h"
#include "site/UserTransfer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

// Runs ControllerTransfers over a real LoggerLink to a simulator process, with fakes for the shell
// and the message service. Transfers travel through the link, while simCommand talks to the
// simulator itself to set faults or list what it holds, so a result can be checked without reading
// it back through the transfers. SetUp starts the simulator first because the link takes its port
// name from it. Tests that will meet a question queue the operator's answers beforehand, then look
// at the reports, the messages and the simulator's listings.
class ControllersSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion ends SetUp and the test body is then skipped, so no test runs without
        // a started simulator and an open link.
        ASSERT_TRUE(sim.start({u"--no-pace"_s, u"--op-scale"_s, u"0"_s})) << qPrintable(sim.error());
        link.setPortName(sim.linkPath());
        ASSERT_TRUE(link.open());
        state.Online = true;
        SiteDataFile::setDefaults(site);
        // fetchAllUsers and saveSiteData stay unset, so a test here has to answer No when it is
        // offered the users after an upload.
        ControllerTransfers::Hooks hooks;
        hooks.reportControllerErrors = [this](int slot, const QByteArray &reply) {
            reports.append({slot, reply});
            return reply.at(0) != 0;
        };
        // As the main window wires it.
        hooks.sendAllUsers = [this] { return UserTransfer(link, shell, messages, site).SendAllUsersToLogger(); };
        transfers = std::make_unique<ControllerTransfers>(state, site, link, shell, messages, hooks);
        messages.answers.clear();
    }
    // A command that fails is recorded as a test failure without stopping the test, and the answer
    // is returned either way.
    QStringList simCommand(const QString &line)
    {
        QString failure;
        const QStringList answer = sim.command(line, &failure);
        EXPECT_TRUE(failure.isEmpty()) << qPrintable(line) << ": " << qPrintable(failure);
        return answer;
    }

    // Declared ahead of the link and therefore destroyed after it: the link goes first, then the
    // simulator.
    test::SimProcess sim;
    AppState state;
    SiteData site;
    test::FakeShell shell;
    test::FakeMessageService messages;
    SystemClock clock;
    // Built from state, shell and clock, so it must stay below all three: members are initialised
    // in the order of declaration.
    LoggerLink link{state, shell, clock};
    QList<std::pair<int, QByteArray>> reports;
    std::unique_ptr<ControllerTransfers> transfers;
};

// An installer sets up a one-door and a two-door controller with every
// setting changed, sends the settings and reads them back.
TEST_F(ControllersSim, SettingsSentComeBackUnchanged)
{
    auto configure = [&](int slot, int type, const QString &code, const QString &door1, const QString &door2) {
        ControllerStruct &c = site.Controllers[size_t(slot)];
        // store gets both the edited values and the ones fill read from the slot, so filled is
        // taken before the edits and must stay untouched.
        const ControllerEditorValues filled = ControllerSettingsRules::fill(c);
        ControllerEditorValues v = filled;
        v.type = type;
        v.managementCode = code;
        v.doors[0].name = door1;
        v.doors[1].name = door2;
        for (DoorEditorValues &d : v.doors) {
            d.autoRelock = 0;
            d.egress = 3;
            d.elcType = 1;
            d.elcTime = 7;
            d.doorInput = 1;
            d.dotlTime = 1000;
            d.doorForced = 0;
            d.minLockout = 1;
            d.twoCodesMode = 2;
            d.twoCodesTime = 200;
        }
        v.defaultCodeMode = 4;
        v.cancelToggle = 1;
        v.dta = 1;
        ControllerSettingsRules::store(v, filled, c);
    };
    configure(2, 5, u"90817"_s, u"Plant Room"_s, u""_s);
    // The first name is exactly 32 characters long, so left(32) keeps all of it.
    configure(5, 6, u"3141"_s, u"Loading Bay North Door With Name"_s.left(32), u"Loading Bay South"_s);
    site.Controllers[2].AuxByte = 0x42;
    // A new AppState has this flag on, so finding it off in fetchedState later shows that the mask
    // travelled out and back.
    state.LogDOTL = false;

    messages.answers = {MsgYes};
    transfers->SendSettingsToLoggerMenuItemClick();
    ASSERT_EQ(messages.shown.size(), 1) << qPrintable(messages.shown.last().text);

    // The settings are read into a fresh site and state, so the comparison cannot succeed on
    // values that were already in memory.
    SiteData fetched;
    SiteDataFile::setDefaults(fetched);
    AppState fetchedState;
    ControllerTransfers back(fetchedState, fetched, link, shell, messages, {});
    messages.answers = {MsgYes};
    back.GetSettingsFromLoggerMenuItemClick();
    // The list still holds the question from sending. The second entry is the question from
    // reading, so a count of two means no error in either direction.
    ASSERT_EQ(messages.shown.size(), 2) << qPrintable(messages.shown.last().text);
    EXPECT_EQ(fetched.Controllers, site.Controllers);
    EXPECT_FALSE(fetchedState.LogDOTL);
    EXPECT_TRUE(fetchedState.LogEgress);
    // The simulator shows what the logger holds.
    const QStringList listing = simCommand(u"controllers"_s);
    EXPECT_TRUE(listing.join(u'\n').contains(u"Loading Bay South"_s));
}

TEST_F(ControllersSim, RefusedMaskSendsNoSlot)
{
    // Marks slot 0, the first one to follow the mask, so its absence from the listing shows that
    // the slots were not sent.
    site.Controllers[0].Door1Name = u"Never Sent"_s;
    simCommand(u"fault noack"_s);
    messages.answers = {MsgYes};
    transfers->SendSettingsToLoggerMenuItemClick();
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[1].text, u"Communication Error with Calvex Event Logger."_s);
    EXPECT_FALSE(simCommand(u"controllers"_s).join(u'\n').contains(u"Never Sent"_s));
}

TEST_F(ControllersSim, UnknownTypeByteReadsAsNoControllerWithItsNamesAndSettings)
{
    // Starts from a valid record and patches it: byte 0 is the type, Door1Name begins at 7 and
    // Settings at 71. The explicit length 8 takes in the zero after the seven characters of the
    // name.
    QByteArray record = LoggerControllerRecord::encode(site.Controllers[3]);
    record[0] = char(0x20);
    record.replace(7, 8, "Odd One\0", 8);
    record[71 + 4] = char(77);
    QByteArray cmd = ControllerTransfers::storeCommand(false, 3, site.Controllers[3]);
    // The record sits behind three bytes: length, code and slot. The patched record has the same
    // size, so the length byte stays right.
    cmd.replace(3, LoggerControllerRecord::Size, record);
    QByteArray reply;
    ASSERT_TRUE(link.sendLoggerCommand(cmd, reply, 0, 0, false));
    ASSERT_TRUE(transfers->FetchLoggerControllers());
    EXPECT_EQ(site.Controllers[3].Type, 0);
    EXPECT_EQ(site.Controllers[3].Door1Name, u"Odd One"_s);
    EXPECT_EQ(site.Controllers[3].Settings[4], 77);
    EXPECT_EQ(site.Controllers[0].Door1Name, u"Front Entrance"_s) << "the demonstration site's slot 1";
}

TEST_F(ControllersSim, ControllerAnswersReachTheReport)
{
    // Loads the simulator's controllers into the site first. Slot 1 needs a type, or
    // SendControllerSlot would send 21 and there would be no controller answer to report.
    ASSERT_TRUE(transfers->FetchLoggerControllers());
    // 22 to a controller forced to fail with a management code error.
    simCommand(u"ctrlstatus 2 237"_s);
    // The simulator counts controllers from 1, so its controller 2 is slot 1 here. The call
    // returns true because the command itself succeeded; the status 237 travels in the reply to
    // the report hook.
    EXPECT_TRUE(transfers->SendControllerSlot(1, true));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].first, 1);
    EXPECT_EQ(uint8_t(reports[0].second.at(0)), 237);
    EXPECT_TRUE(messages.shown.isEmpty()) << "a controller's failure is no communication error";

    // Upload from the warehouse: the codes it held appear in the logger's
    // user table.
    simCommand(u"ctrlstatus 2 auto"_s);
    // The state before the upload: the same text must be gone from the listing afterwards, and a
    // line for user 040 must be in the user table.
    EXPECT_TRUE(simCommand(u"controllers"_s).join(u'\n').contains(u"holds 2 code(s)"_s));
    messages.answers = {MsgYes, MsgNo};
    bool panelOff = false;
    // The |= keeps the flag set once the panel has been switched off, whatever later calls pass.
    transfers->UploadFrom(1, [&](bool on) { panelOff |= !on; });
    EXPECT_TRUE(panelOff);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(uint8_t(reports[1].second.at(0)), 0);
    EXPECT_EQ(messages.shown.last().title, u"Retrieve Users"_s);
    EXPECT_FALSE(simCommand(u"controllers"_s).join(u'\n').contains(u"holds 2 code(s)"_s));
    const QStringList users = simCommand(u"users"_s);
    EXPECT_TRUE(std::any_of(users.begin(), users.end(), [](const QString &l) { return l.startsWith(u"040 "_s); }))
        << qPrintable(users.join(u'\n'));

    // Reprogram a slot with no controller behind it.
    messages.shown.clear();
    // Yes to reprogramming, No to sending the users first.
    messages.answers = {MsgYes, MsgNo};
    transfers->Reprogram(4, [](bool) {});
    ASSERT_EQ(reports.size(), 3);
    // The failure comes back as a status byte in an ordinary reply, so it arrives as the third
    // report of this test.
    EXPECT_EQ(uint8_t(reports[2].second.at(0)), 236);
}

// "Transfer current users ... First?" answered Yes: the users reach the
// logger, and then the controller is reprogrammed from them.
TEST_F(ControllersSim, ReprogramAfterSendingTheUsersFirst)
{
    // The index is also the number that starts the user's line in the simulator's listing, so
    // Users[123] is looked for under 123.
    UserStruct &user = site.Users[123];
    user.Name = u"Reprogram Check"_s;
    ASSERT_TRUE(TextToCode(u"4321"_s, user.Code));
    messages.answers = {MsgYes, MsgYes};
    // The first Yes confirms the reprogramming and the second sends the users, which go through a
    // UserTransfer on the same link before the reprogram command.
    transfers->Reprogram(1, [](bool) {});
    const QStringList users = simCommand(u"users"_s);
    EXPECT_TRUE(std::any_of(users.begin(), users.end(),
                            [](const QString &l) { return l.startsWith(u"123 "_s) && l.contains(u"Reprogram Check"_s); }))
        << qPrintable(users.join(u'\n'));
    ASSERT_EQ(reports.size(), 1) << "the reprogram command went out after the users";
    EXPECT_EQ(reports[0].first, 1);
    EXPECT_EQ(messages.shown.size(), 2) << "the two questions, no error";
}

} // namespace
} // namespace kvr
