/*
 * Checks the two bulk transfers between the site's user table and the logger, over a scripted
 * channel. Fetching asks once and takes all slots from a single long reply; sending writes one
 * command per slot and ends at the first that fails. The fixture fills each slot with local data,
 * so a slot that a fetch missed would show. The busy display must be closed again after success
 * and failure alike.
 */
#include "FakeMessageService.h"
#include "FakeShell.h"
#include "ScriptedLoggerChannel.h"
#include "SiteFixtures.h"

#include "site/LoggerUserRecord.h"
#include "site/UserTransfer.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

using test::code;

// One name-history record is planted so that a test can see whether a transfer touches the
// history.
class UserTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SiteDataFile::setDefaults(site);
        for (int i = 0; i < UserCount; ++i)
            site.Users[i] = {u"Local %1"_s.arg(i), code(QString::number(1000 + i)), {1, 1, 1, 1, 1, 1, 1, 1}, 5};
        NameHistory::AddBackupUser(site, {3, u"Older"_s, 4, 1});
    }
    SiteData site;
    test::ScriptedLoggerChannel channel;
    test::FakeShell shell;
    test::FakeMessageService messages;
};

TEST_F(UserTransferTest, FetchAllReplacesEverySlot)
{
    QByteArray reply;
    for (int i = 0; i < UserCount; ++i) {
        UserStruct u{u"Logger %1"_s.arg(i), code(QString::number(5000 + i)), {2, 0, 0, 0, 0, 0, 0, 9}, 77};
        if (i % 2)
            u.Code = NoCode; // a free slot that still holds a stale name
        reply += LoggerUserRecord::encode(u);
    }
    // Two more bytes follow the records: 800 * 49 + 2 = 39202, the count the fetch asks for.
    reply += "\x12\x34";
    channel.answers = {{true, reply}};
    const auto history = site.BackupUsers;

    UserTransfer t(channel, shell, messages, site);
    EXPECT_TRUE(t.FetchAllLoggerUsers());
    ASSERT_EQ(channel.calls.size(), 1);
    // The 0x01 counts the one byte after it, just as 52 does in the command for a single user.
    EXPECT_EQ(channel.calls[0].command, QByteArray("\x01\x42"));
    EXPECT_EQ(channel.calls[0].count, 39202);
    EXPECT_EQ(channel.calls[0].firstByteTimeoutMs, 200);
    // The transfer runs one busy display of its own around the whole exchange, so the channel
    // shows none.
    EXPECT_FALSE(channel.calls[0].showBusy);
    EXPECT_EQ(site.Users[10], (UserStruct{u"Logger 10"_s, code(u"5010"_s), {2, 0, 0, 0, 0, 0, 0, 9}, 77}));
    // The record carried the name Logger 11, but without a code the whole slot is cleared.
    EXPECT_EQ(site.Users[11], UserStruct{});
    // The fetch replaces the names in bulk, and none of that counts as a rename.
    EXPECT_EQ(site.BackupUsers, history);
    EXPECT_EQ(shell.statusTexts, (QStringList{u"Retrieving Users from Calvex Event Logger"_s, u"<hint>"_s}));
    EXPECT_EQ(shell.busyDepth, 0);
    EXPECT_EQ(shell.busyStarts, 1);

    // A failure (or a short reply) changes nothing.
    const auto before = site.Users;
    channel.answers = {{true, reply.left(1000)}};
    // The channel reports success here; the length alone makes the fetch fail.
    EXPECT_FALSE(t.FetchAllLoggerUsers());
    channel.answers = {{false, {}}};
    EXPECT_FALSE(t.FetchAllLoggerUsers());
    EXPECT_EQ(site.Users, before);
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[1].text, u"Communication Error with Calvex Event Logger\r\rUsers not received."_s);
}

TEST_F(UserTransferTest, SendAllStopsAtTheFirstFailure)
{
    // Each slot needs an answer of its own, as the channel fails once the answers run out.
    UserTransfer t(channel, shell, messages, site);
    for (int i = 0; i < UserCount; ++i)
        channel.answers.append(test::ScriptedLoggerChannel::Answer{true, {}});
    EXPECT_TRUE(t.SendAllUsersToLogger());
    ASSERT_EQ(channel.calls.size(), UserCount);
    // The first, second and last slot. 799 is 0x031F, so it uses both slot bytes: 3 * 256 + 31.
    for (int i : {0, 1, 799}) {
        const QByteArray &cmd = channel.calls[i].command;
        EXPECT_EQ(quint8(cmd[1]), 18);
        EXPECT_EQ((quint8(cmd[2]) << 8) | quint8(cmd[3]), i);
        EXPECT_EQ(cmd.mid(4), LoggerUserRecord::encode(site.Users[i]));
        EXPECT_FALSE(channel.calls[i].showBusy);
    }
    EXPECT_TRUE(messages.shown.isEmpty());

    // The logger unplugged: one try, then the message.
    channel.calls.clear();
    channel.answers.clear();
    EXPECT_FALSE(t.SendAllUsersToLogger());
    // A single call shows that the other 799 slots are not tried.
    EXPECT_EQ(channel.calls.size(), 1);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, u"Communication Error with Calvex Event Logger\r\rUsers not updated."_s);
    EXPECT_EQ(shell.statusTexts.first(), u"Sending Users to Calvex Event Logger"_s);
    EXPECT_EQ(shell.busyDepth, 0);
}

} // namespace
} // namespace kvr
