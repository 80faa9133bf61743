/*
 * Tests two operator commands that write to the logger, setting its clock and choosing which
 * events it logs. Both ask through a callback, send one command over a recording channel and
 * report failure through the message service. The tests compare the exact bytes sent, the status
 * texts and what is kept in AppState. They also pin down a difference: a failed clock transfer
 * reports the link as offline, a failed mask transfer leaves it online.
 */
#include "FakeMessageService.h"
#include "FakeShell.h"
#include "FixedClock.h"
#include "RecordingChannel.h"
#include "common/AppState.h"
#include "link/ClockTransfer.h"
#include "link/LoggedEventMask.h"
#include "link/LoggedEventsSelection.h"

#include <gtest/gtest.h>

using namespace kvr;
using namespace kvr::test;

namespace {

// Members are initialised in the order of declaration, so transfer has to stay below the objects
// it is given.
class ClockTransferTest : public ::testing::Test {
protected:
    // 1 July 2024 14:07:09 in Berlin, summer time.
    AppState state;
    RecordingChannel channel;
    FakeShell shell;
    FakeMessageService messages;
    // The clock is given in UTC; Berlin is two hours ahead in July, so 12:07:09 becomes 14:07:09.
    FixedClock clock{QDateTime(QDate(2024, 7, 1), QTime(12, 7, 9), QTimeZone::utc()),
                     QTimeZone(QByteArrayLiteral("Europe/Berlin"))};
    QList<bool> onlineCalls;
    ClockTransfer transfer{state,    channel, shell,
                           messages, clock,   [this](bool on) { onlineCalls.append(on); }};
    QList<bool> offered;

    // Builds the operator's reply and notes which choice was offered as the default. No value
    // means the transfer is declined, false means time alone, and true means time with the
    // daylight rules.
    ClockTransfer::Confirm answer(std::optional<bool> result)
    {
        return [this, result](bool initial) {
            offered.append(initial);
            return result;
        };
    }
};

TEST_F(ClockTransferTest, NoSendsNothing)
{
    EXPECT_FALSE(transfer.sendClockToLogger(answer(std::nullopt)));
    EXPECT_EQ(offered, QList<bool>{true});
    EXPECT_TRUE(channel.calls.isEmpty());
    // The remembered choice is still the initial true, because a declined question must not
    // overwrite it.
    EXPECT_TRUE(state.SendDLSInfo);
    EXPECT_TRUE(shell.statusTexts.isEmpty());
}

TEST_F(ClockTransferTest, TimeAloneOrWithDaylightRules)
{
    // The first byte counts the bytes after it: 08 for the code and seven time bytes, 0f when
    // seven rule bytes follow. The time is in BCD from the seconds upwards, so 09 07 14 is
    // 14:07:09; with the rules the hour drops to 13.
    struct Case {
        bool withRules;
        const char *command;
    } const cases[] = {
        {false, "08 10 09 07 14 01 07 24 01"},
        // Standard time while summer time is in force; the Berlin rules.
        {true, "0f 10 09 07 13 01 07 24 01 80 03 05 00 0a 04 3c"},
    };
    for (const Case &c : cases) {
        channel.calls.clear();
        ASSERT_TRUE(transfer.sendClockToLogger(answer(c.withRules)));
        ASSERT_EQ(channel.calls.size(), 1);
        EXPECT_EQ(channel.calls.at(0).command.toHex(' '), QByteArray(c.command));
        EXPECT_EQ(channel.calls.at(0).count, 0);
        EXPECT_FALSE(channel.calls.at(0).showBusy);
        EXPECT_EQ(state.SendDLSInfo, c.withRules);
    }
    // The first pass offers the initial true and is answered with false. The second offers that
    // false, so the answer was remembered between the two.
    EXPECT_EQ(offered, (QList<bool>{true, false}));
    EXPECT_EQ(shell.statusTexts.first(), QStringLiteral("Sending Time & Date to the Calvex Event Logger"));
    EXPECT_EQ(shell.statusTexts.last(), QStringLiteral("<hint>"));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(onlineCalls.isEmpty());
}

TEST_F(ClockTransferTest, FailureIsReportedAndGoesOffline)
{
    // Scripts the channel to fail its next transaction.
    channel.results = {false};
    EXPECT_FALSE(transfer.sendClockToLogger(answer(false)));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.at(0).title, QStringLiteral("Error"));
    EXPECT_EQ(messages.shown.at(0).text,
              QStringLiteral("Communication Error with Calvex Event Logger\r\rTime & Date not set"));
    EXPECT_EQ(messages.shown.at(0).icon, MsgIcon::Error);
    EXPECT_EQ(onlineCalls, QList<bool>{false});
    // The hint must come back after a failure too, or the sending text would stay in the status
    // bar.
    EXPECT_EQ(shell.statusTexts.last(), QStringLiteral("<hint>"));
}

TEST(LoggedEventMask, MaskFromAndToFlags)
{
    // The five flags fill bits 0 to 4 in order and the top three bits are always set, which gives
    // E0 with no flag. Clearing flag 3 takes away 8, so FF becomes F7.
    struct Case {
        LoggedEventMask::Flags flags;
        uint8_t mask;
    } const cases[] = {
        {{false, false, false, false, false}, 0xE0}, {{true, true, true, true, true}, 0xFF},
        {{true, true, true, false, true}, 0xF7},     {{false, true, true, true, true}, 0xFE},
        {{true, true, true, true, false}, 0xEF},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LoggedEventMask::fromFlags(c.flags), c.mask);
        EXPECT_EQ(LoggedEventMask::toFlags(c.mask), c.flags);
    }
    AppState state;
    LoggedEventMask::applyToState(0xF7, state);
    EXPECT_FALSE(state.LogEgress);
    EXPECT_TRUE(state.LogInvalidCode && state.LogDOTL && state.LogOneMinLockout && state.LogDoorForcedOpen);
    EXPECT_EQ(LoggedEventMask::fromState(state), 0xF7);
    // The leading 0b is 11: the code 14, the mask and nine filler bytes of ff.
    EXPECT_EQ(LoggedEventMask::command(0xE0).toHex(' '), QByteArray("0b 14 e0 ff ff ff ff ff ff ff ff ff"));
}

class LoggedEventsTest : public ::testing::Test {
protected:
    AppState state;
    RecordingChannel channel;
    FakeShell shell;
    FakeMessageService messages;
    LoggedEventsSelection selection{state, channel, shell, messages};
    int writes = 0;
    std::function<void()> write = [this] { ++writes; };

    // The operator clears "&Egress" and answers ok or cancel.
    LoggedEventsSelection::Chooser clearEgress(bool ok)
    {
        // The flags are edited in place even when the answer is cancel. The caller must look at
        // the result before it takes them over, and the cancel test relies on this.
        return [ok](LoggedEventMask::Flags &flags) {
            flags[3] = false;
            return ok;
        };
    }
};

TEST_F(LoggedEventsTest, CancelChangesNothing)
{
    // Being online rules out the other reason for sending nothing, so the empty channel is due to
    // the cancel alone.
    state.Online = true;
    EXPECT_FALSE(selection.loggedEventsMenuItemClick(clearEgress(false), write));
    EXPECT_TRUE(state.LogEgress);
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(channel.calls.isEmpty());
}

TEST_F(LoggedEventsTest, OkOfflineOnlyStoresTheChoice)
{
    EXPECT_TRUE(selection.loggedEventsMenuItemClick(clearEgress(true), write));
    EXPECT_FALSE(state.LogEgress);
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(channel.calls.isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(LoggedEventsTest, OkOnlineSendsTheMask)
{
    state.Online = true;
    // The second pass starts with egress already cleared and still sends, so an unchanged choice
    // is not skipped.
    for (bool result : {true, false}) {
        channel.calls.clear();
        channel.results = {result};
        messages.shown.clear();
        // The result is true even when the channel fails: it tells that the operator confirmed,
        // not that the logger took the mask.
        EXPECT_TRUE(selection.loggedEventsMenuItemClick(clearEgress(true), write));
        ASSERT_EQ(channel.calls.size(), 1);
        EXPECT_EQ(channel.calls.at(0).command.toHex(' '), QByteArray("0b 14 f7 ff ff ff ff ff ff ff ff ff"));
        EXPECT_EQ(channel.calls.at(0).count, 0);
        EXPECT_FALSE(channel.calls.at(0).showBusy);
        EXPECT_EQ(messages.shown.size(), result ? 0 : 1);
        if (!result) {
            EXPECT_EQ(messages.shown.at(0).title, QStringLiteral("Error"));
            EXPECT_EQ(messages.shown.at(0).text,
                      QStringLiteral("Error changing settings on Calvex Event Logger."));
        }
        EXPECT_TRUE(state.Online); // a failure does not change the connection
    }
    // The choice is written in both passes, so a failed transfer does not undo what was stored.
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(shell.statusTexts,
              (QStringList{QStringLiteral("Setting Logged Events"), QStringLiteral("<hint>"),
                           QStringLiteral("Setting Logged Events"), QStringLiteral("<hint>")}));
}

} // namespace
