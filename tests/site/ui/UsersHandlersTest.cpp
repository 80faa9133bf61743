// The Users menu's "Get from KVR1" and "Send to KVR1": both ask first, with
// No as the default, and a No touches neither the logger nor the users.
#include "site/ui/UsersHandlers.h"

#include "common/AppSettings.h"
#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "common/IniFile.h"
#include "site/LoggerUserRecord.h"
#include "site/SiteStore.h"

#include "FakeMessageService.h"
#include "ScriptedFileDialogs.h"
#include "FakeShell.h"
#include "FixedClock.h"
#include "site/ScriptedLoggerChannel.h"
#include "site/SiteFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

using test::code;

// The order of the members matters, since C++ builds them from top to bottom: dir comes before
// ini, which takes its path from it, and ini, state, site and messages come before the settings,
// store and handlers built on them. Message boxes and logger are fakes, and the files belong in a
// temporary folder that QTemporaryDir removes at the end.
class UsersMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        state.AppDir = dir.path() + u'/';
        SiteDataFile::setDefaults(site);
        site.Users[3] = {u"Ann"_s, code(u"1234"_s), {0, 5, 0, 0, 1, 0, 0, 0}, 0};
    }
    QTemporaryDir dir;
    AppState state;
    SiteData site;
    test::FakeMessageService messages;
    test::ScriptedFileDialogs dialogs;
    test::FixedClock clock{QDateTime(QDate(2026, 3, 4), QTime(9, 30), QTimeZone::utc()), QTimeZone::utc()};
    test::FakeShell shell;
    test::ScriptedLoggerChannel channel;
    IniFile ini{dir.filePath(u"KVR.INI"_s)};
    AppSettings settings{ini, state};
    SiteStore store{site, state, messages};
    UsersHandlers handlers{{state, site, messages, dialogs, clock}, shell, channel, store, settings, nullptr, {}};
};

TEST_F(UsersMenu, GetAndSendAskWithNoAsTheDefault)
{
    // One No for each question. The channel has no answers queued and needs none, as both handlers
    // must end at their question.
    messages.answers = {MsgNo, MsgNo};
    handlers.GetUsersFromLoggerMenuItemClick();
    handlers.SendUsersToLoggerMenuItemClick();
    EXPECT_TRUE(channel.calls.isEmpty());
    EXPECT_EQ(site.Users[3].Name, u"Ann"_s);
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[0].title, u"Get Users"_s);
    EXPECT_EQ(messages.shown[0].text, u"Retrieve users from Calvex Event Logger?"_s);
    EXPECT_EQ(messages.shown[1].title, u"Send Users"_s);
    EXPECT_EQ(messages.shown[1].text,
              u"Transfer current users to Calvex Event Logger?\r\rNOTE: this will not update attached "
              u"controllers.\rUse reprogram controller to update controllers."_s);
    // With No as the default, a stray Enter key does not start a transfer that overwrites one
    // side's users.
    for (const MessageRequest &question : messages.shown) {
        EXPECT_EQ(question.icon, MsgIcon::Question);
        EXPECT_EQ(question.defaultButton, MsgNo) << question.title.toStdString();
    }
}

TEST_F(UsersMenu, YesToGetReplacesTheSlotsFromTheLogger)
{
    QByteArray reply;
    for (int i = 0; i < UserCount; ++i)
        reply += LoggerUserRecord::encode(i == 7 ? UserStruct{u"Logger"_s, code(u"777"_s), {}, 3} : UserStruct{});
    // The two added bytes bring the reply to its full length; a shorter one would be refused as a
    // whole. Slot 7 was given a code because a record without one leaves its slot empty.
    channel.answers = {{true, reply + QByteArray(2, '\0')}};
    messages.answers = {MsgYes};
    handlers.GetUsersFromLoggerMenuItemClick();
    ASSERT_EQ(channel.calls.size(), 1);
    // 'B' is 0x42, the command that asks for all users at once.
    EXPECT_EQ(channel.calls[0].command.at(1), 'B');
    EXPECT_EQ(site.Users[7].Name, u"Logger"_s);
    // The logger's record for this slot is empty, and it replaces the local user too: a fetch does
    // not merge.
    EXPECT_EQ(site.Users[3], UserStruct{});
    // A bulk fetch reaches the data file with the next save, not at once.
    EXPECT_FALSE(QFile::exists(dir.filePath(u"KVR.DAT"_s)));
}

} // namespace
} // namespace kvr
