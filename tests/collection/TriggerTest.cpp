/*
 * Checks the trigger words typed with three modifiers held, and the maintenance commands for the
 * logger. The matcher is fed one key at a time and keeps a position for each word; it is not
 * connected to the commands here. The commands run against a scripted channel, fake messages and a
 * fake shell. A test first sets the operator, the answer to the question or a scripted failure,
 * then looks at the bytes sent, the messages shown and the timer, which must end up as it was.
 */
#include "RetrieverFakeChannel.h"
#include "support/FakeMessageService.h"
#include "support/FakeShell.h"

#include "collection/MaintenanceCommands.h"
#include "collection/TriggerWordMatcher.h"
#include "common/AppState.h"
#include "site/SiteData.h"

#include <gtest/gtest.h>

using namespace kvr;
using namespace kvr::test;

namespace {

// Types text with all three modifiers held; returns what was triggered,
// one letter per key: g get-events, c clear-buffer, b both, . none.
std::string type(TriggerWordMatcher &matcher, const char *text)
{
    std::string triggered;
    for (const char *p = text; *p; ++p) {
        const auto r = matcher.feed(*p, true, true, true);
        triggered += r.getEvents ? (r.clearBuffer ? 'b' : 'g') : (r.clearBuffer ? 'c' : '.');
    }
    return triggered;
}

TEST(Trigger, DefaultWordsHaveTheirLengths)
{
    EXPECT_EQ(TriggerWordMatcher::defaultGetEventsWord().size(), 9);
    EXPECT_EQ(TriggerWordMatcher::defaultClearBufferWord().size(), 11);
}

// A wrong letter is tried again as the first letter of the word: in GETEG the second G fails as
// the fifth letter but counts as position 1, so GETEVENTS completes at key 13. A finished word
// starts over from the beginning.
TEST(Trigger, WordsAreMatchedLetterByLetterEachOnItsOwn)
{
    const struct {
        const char *typed;
        const char *triggered;
    } cases[] = {
        {"GETEVENTS", "........g"},
        {"CLEARBUFFER", "..........c"},
        {"GETXEVENTS", ".........."},       // a wrong letter in the middle starts again
        {"GETXGETEVENTS", "............g"}, // ...and the word typed anew counts
        {"GETEGETEVENTS", "............g"}, // the first letter after a wrong one is position 1
        {"GGETEVENTS", ".........g"},
        {"CLEARGETEVENTS", ".............g"}, // independent positions
        {"GETEVENTSGETEVENTS", "........g........g"},
    };
    for (const auto &c : cases) {
        TriggerWordMatcher matcher;
        EXPECT_EQ(type(matcher, c.typed), c.triggered) << c.typed;
    }
}

// Typing CLEA takes the get-events word from 5 back to 0 while the clear-buffer word reaches 4.
// The next key comes with one modifier missing and must leave both at 0, so NTS completes nothing.
TEST(Trigger, AKeyWithoutAllThreeModifiersResetsBothWords)
{
    for (int released = 0; released < 3; ++released) {
        TriggerWordMatcher matcher;
        type(matcher, "GETEV");
        type(matcher, "CLEA");
        EXPECT_GT(matcher.getEventsPosition() + matcher.clearBufferPosition(), 0);
        const auto r = matcher.feed('E', released != 0, released != 1, released != 2);
        EXPECT_FALSE(r.getEvents || r.clearBuffer);
        EXPECT_EQ(matcher.getEventsPosition(), 0) << released;
        EXPECT_EQ(matcher.clearBufferPosition(), 0) << released;
        EXPECT_EQ(type(matcher, "NTS"), "...");
    }
}

// The default word gives nine dots, as it means nothing to this matcher; eight more follow before
// the ninth letter of its own word triggers.
TEST(Trigger, WordsComeFromConstruction)
{
    TriggerWordMatcher matcher(QStringLiteral("ABCDEFGHI"), QStringLiteral("ZYXWVUTSRQP"));
    EXPECT_EQ(type(matcher, "GETEVENTSABCDEFGHI"), ".................g");
    EXPECT_EQ(type(matcher, "ZYXWVUTSRQP"), "..........c");
}

class Maintenance : public ::testing::Test {
protected:
    Maintenance()
        : channel(trace), commands(channel, messages, shell, state, [this](bool on) {
              trace.append(on ? QStringLiteral("on") : QStringLiteral("off"));
          })
    {
        channel.onCall = [this] { timerSeenEnabled |= shell.timerEnabled; };
        state.CurrentOperator = &admin;
    }

    QStringList trace;
    // The state keeps a plain pointer to this operator. The last value is the level, and the
    // commands run for level 1 only.
    Operator admin{QStringLiteral("admin"), QStringLiteral("secret"), 1};
    AppState state;
    FakeMessageService messages;
    FakeShell shell;
    ScriptedChannel channel;
    MaintenanceCommands commands;
    bool timerSeenEnabled = false;
};

// Behind the length byte 7 and the command 0x17 (23) come 0x00, minute 45 (0x2D), hour 17 (0x11),
// day 25, month 12 and the year less 2000 (31 is 0x1F). The size 8 is passed because a QByteArray
// made from the pointer alone would end at the zero byte.
TEST_F(Maintenance, GetEventsFromSendsPlainBinaryDateAndTime)
{
    const QDateTime start(QDate(2031, 12, 25), QTime(17, 45));
    // The timer must already be off while the date is being asked for, not just while the command
    // is sent.
    commands.getEventsFrom([&] {
        EXPECT_FALSE(shell.timerEnabled);
        return std::optional<QDateTime>(start);
    });
    ASSERT_EQ(channel.calls.size(), 1);
    const auto &call = channel.calls.front();
    EXPECT_EQ(call.command, QByteArray("\x07\x17\x00\x2D\x11\x19\x0C\x1F", 8));
    EXPECT_EQ(call.count, 0);
    EXPECT_EQ(call.timeoutMs, 200);
    EXPECT_FALSE(call.bare);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(shell.timerEnabled);
}

TEST_F(Maintenance, GetEventsFailureIsReportedAndGoesOffline)
{
    channel.script[23] = {{false, {}, false}};
    // Off beforehand, to show that the old setting is put back rather than the timer simply
    // switched on.
    shell.timerEnabled = false;
    commands.getEventsFrom(
        [] { return std::optional<QDateTime>(QDateTime(QDate(2015, 1, 1), QTime(0, 0))); });
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("Error"));
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("Communication Error with Calvex Event Logger"));
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Error);
    EXPECT_EQ(trace.join(u' '), QStringLiteral("23 off"));
    EXPECT_FALSE(shell.timerEnabled); // restored as it was
}

TEST_F(Maintenance, GetEventsCancelledSendsNothing)
{
    commands.getEventsFrom([] { return std::optional<QDateTime>(); });
    EXPECT_TRUE(channel.calls.isEmpty());
    EXPECT_TRUE(shell.timerEnabled);
}

TEST_F(Maintenance, ClearBufferAsksWithNoAsTheDefault)
{
    commands.clearEventBuffer(); // the default answer is No
    ASSERT_EQ(messages.shown.size(), 1);
    const MessageRequest &question = messages.shown[0];
    EXPECT_EQ(question.title, QStringLiteral("Clear Event Buffer"));
    EXPECT_EQ(question.text, QStringLiteral("Clear the Event Buffer in the KVR1?"));
    EXPECT_EQ(question.icon, MsgIcon::Warning);
    EXPECT_EQ(question.buttons, MsgYes | MsgNo);
    EXPECT_EQ(question.defaultButton, MsgNo);
    EXPECT_TRUE(channel.calls.isEmpty());

    // With Yes one bare frame goes out. Success shows no message of its own: the two entries are
    // the two questions.
    messages.answers = {MsgYes};
    commands.clearEventBuffer();
    ASSERT_EQ(channel.calls.size(), 1);
    EXPECT_TRUE(channel.calls[0].bare);
    EXPECT_EQ(channel.calls[0].command, QByteArray("\x01\x92", 2));
    EXPECT_EQ(messages.shown.size(), 2);
    EXPECT_FALSE(timerSeenEnabled);
    EXPECT_TRUE(shell.timerEnabled);
}

// Yes is ready as the answer, so an empty message list shows that the operator is refused before
// the question is even asked. Having no operator counts like having the wrong level.
TEST_F(Maintenance, OnlyALevelOneOperatorCanUseThem)
{
    Operator clerk{QStringLiteral("clerk"), QStringLiteral("secret"), 2};
    for (Operator *current : {static_cast<Operator *>(nullptr), &clerk}) {
        state.CurrentOperator = current;
        EXPECT_FALSE(commands.mayRun());
        messages.answers = {MsgYes};
        commands.clearEventBuffer();
        commands.getEventsFrom(
            [] { return std::optional<QDateTime>(QDateTime(QDate(2020, 1, 1), QTime())); });
        EXPECT_TRUE(messages.shown.isEmpty());
        EXPECT_TRUE(channel.calls.isEmpty());
        EXPECT_TRUE(shell.timerEnabled);
    }
}

// 146 is 0x92, the command byte of the clear frame. The question is the first message and the
// error the second.
TEST_F(Maintenance, ClearBufferFailureIsReported)
{
    channel.script[146] = {{false, {}, false}};
    messages.answers = {MsgYes};
    commands.clearEventBuffer();
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[1].title, QStringLiteral("Error"));
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("Event Buffer Clear failed"));
    EXPECT_EQ(messages.shown[1].icon, MsgIcon::Error);
}

} // namespace
