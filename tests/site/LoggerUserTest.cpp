/*
 * Checks the byte layout of a user record on the logger's wire and the fetch that copies one such
 * record into the site. The fetch sends a command through a scripted channel, decodes the reply
 * and updates one user, while fakes record the status texts, busy state and message boxes. The
 * tests cover which fields change, that a failed fetch leaves the users and name history as they
 * were, and that the busy state is left as it was found.
 */
#include "FakeMessageService.h"
#include "FakeShell.h"
#include "ScriptedLoggerChannel.h"
#include "SiteFixtures.h"

#include "common/Cp1252.h"
#include "site/LoggerUserFetch.h"
#include "site/LoggerUserRecord.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

using test::code;

// fromHex skips characters that are not hex digits, so a space may be used to group the bytes.
QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}

// The record is 49 bytes: 5 for the code, 32 for the name, 8 output modes and 4 for NameValidFrom,
// low byte first, so 0x80123456 goes out as 56 34 12 80. The name is in code page 1252, one byte
// per character, with zeros after it: five characters here, then 27 zeros.
TEST(LoggerUserRecord, WireLayoutBothWays)
{
    UserStruct u;
    u.Name = u"Zoë €"_s;
    u.Code = code(u"12345"_s);
    u.OutputModes = {1, 2, 5, 6, 9, 10, 0, 4};
    u.NameValidFrom = 0x80123456;
    const QByteArray expected = hex("12345fffff") + hex("5a6feb2080") + QByteArray(27, '\0') +
                                hex("0102050609 0a0004") + hex("56341280");
    const QByteArray wire = LoggerUserRecord::encode(u);
    EXPECT_EQ(wire, expected);
    EXPECT_EQ(LoggerUserRecord::decode(wire), u);

    // A 32-character name fills its field with no terminator and is taken whole.
    u.Name = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"_s;
    EXPECT_EQ(LoggerUserRecord::encode(u).mid(5, 32), cp1252::encode(u.Name));
    EXPECT_EQ(LoggerUserRecord::decode(LoggerUserRecord::encode(u)).Name, u.Name);
    // Bytes after the first zero are not part of the name.
    QByteArray junk = LoggerUserRecord::encode(u);
    // The length 4 is given because the literal contains a zero, at which QByteArray would
    // otherwise stop.
    junk.replace(5, 4, QByteArray("Ab\0Z", 4));
    EXPECT_EQ(LoggerUserRecord::decode(junk).Name, u"Ab"_s);
}

class FetchUserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SiteDataFile::setDefaults(site);
        // Every field differs from the fetched user, so each test can tell a copied field from one
        // left alone.
        site.Users[700] = {u"Old name"_s, code(u"1111"_s), {1, 1, 1, 1, 1, 1, 1, 1}, 42};
        NameHistory::AddBackupUser(site, {700, u"Older"_s, 41, 1});
        fetched = {
            u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"_s, code(u"24680"_s), {2, 0, 5, 0, 0, 0, 0, 9}, 0x8000ABCD};
    }
    // A reply as the logger sends it: the record and two trailing bytes.
    QByteArray reply() const { return LoggerUserRecord::encode(fetched) + hex("7e7f"); }

    SiteData site;
    UserStruct fetched;
    test::ScriptedLoggerChannel channel;
    test::FakeShell shell;
    test::FakeMessageService messages;
    // Declared last, because members are built in order and this one is handed the others.
    LoggerUserFetch fetch{channel, shell, messages, site};
};

TEST_F(FetchUserTest, CopiesWhatTheFlagsAsk)
{
    const struct {
        bool takeName, takeCode;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.takeName << c.takeCode);
        const UserStruct before = site.Users[700];
        channel.answers = {{true, reply()}};
        channel.calls.clear();
        shell.statusTexts.clear();

        fetch.FetchLoggerUser(700, c.takeName, c.takeCode);

        ASSERT_EQ(channel.calls.size(), 1);
        // The user number goes high byte first: 700 is 02 BC.
        EXPECT_EQ(channel.calls[0].command, hex("044102bc01"));
        // The 49 bytes of the record and the two trailing ones.
        EXPECT_EQ(channel.calls[0].count, 51);
        EXPECT_EQ(channel.calls[0].firstByteTimeoutMs, 200);
        EXPECT_FALSE(channel.calls[0].showBusy);
        const UserStruct &u = site.Users[700];
        EXPECT_EQ(u.Name, c.takeName ? fetched.Name : before.Name);
        EXPECT_EQ(u.Code, c.takeCode ? fetched.Code : before.Code);
        // The flags govern just the name and the code; the modes and NameValidFrom are taken in
        // all four cases.
        EXPECT_EQ(u.OutputModes, fetched.OutputModes);
        EXPECT_EQ(u.NameValidFrom, fetched.NameValidFrom);
        EXPECT_EQ(shell.statusTexts,
                  (QStringList{u"Retrieving User from Calvex Event Logger"_s, u"<hint>"_s}));
        EXPECT_EQ(shell.busyDepth, 0);
        // Puts the old user back, so that the next case does not start from fetched values.
        site.Users[700] = before;
    }
    // The count is not cleared between cases: one busy period for each of the four.
    EXPECT_EQ(shell.busyStarts, 4);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(FetchUserTest, FailureReportsAndChangesNothing)
{
    const SiteData before = site;
    const struct {
        // 48 bytes is one short of a whole record. Both flags are set in the call below, so
        // anything copied from it would show.
        const char *name;
        test::ScriptedLoggerChannel::Answer answer;
    } cases[] = {{"no answer", {false, {}}}, {"short reply", {true, reply().left(48)}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        channel.answers = {c.answer};
        messages.shown.clear();
        fetch.FetchLoggerUser(700, true, true);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].title, u"Error"_s);
        EXPECT_EQ(messages.shown[0].text,
                  u"Communication Error with Calvex Event Logger\r\rUsers not received."_s);
        EXPECT_EQ(messages.shown[0].icon, MsgIcon::Error);
        EXPECT_TRUE(site.Users == before.Users);
        EXPECT_TRUE(site.BackupUsers == before.BackupUsers);
        EXPECT_EQ(shell.busyDepth, 0);
        // The hint returns to the status line after a failure too.
        EXPECT_EQ(shell.statusTexts.last(), u"<hint>"_s);
    }
}

TEST_F(FetchUserTest, InsideAnOuterBusyStateLeavesItAlone)
{
    shell.beginBusy(); // an event retrieval already shows the hourglass
    channel.answers = {{true, reply()}};
    fetch.FetchLoggerUser(700, true, false);
    // The one start is the test's own call, so the fetch neither began a second busy state nor
    // ended the outer one.
    EXPECT_EQ(shell.busyStarts, 1);
    EXPECT_EQ(shell.busyDepth, 1);
    EXPECT_EQ(site.Users[700].Name, fetched.Name);
}

} // namespace
} // namespace kvr
