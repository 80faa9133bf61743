/*
 * Checks how keypad codes are packed into bytes and unpacked again, and the ordered rules that
 * decide whether a user's name and code, or a management code, may be entered. The conversions are
 * tested on plain values, the rules against a small site that is built afresh for each test and
 * filled with codes that collide with the inputs. Every rule has a step number, and a result
 * carries the first step that objects, or 0 when none does. A duplicate name is a question instead
 * of a refusal, and RunUserCheck puts it to the message service before it goes on to the code.
 */
#include "FakeMessageService.h"
#include "SiteFixtures.h"

#include "site/CodeText.h"
#include "site/EntryChecks.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

using test::code;

// Nibbles are read high one first: 0 to 9 are digits, 10 is * and 11 is #, so A1 2B FF gives *12#.
// Any nibble from 12 up ends the text, so 1C 34 gives just 1 and the 34 is lost. A code that fills
// all ten nibbles needs no end mark.
TEST(CodeText, CodeToText)
{
    const struct {
        CodeBytes bytes;
        const char16_t *text;
    } cases[] = {
        {{0x12, 0x34, 0x5F, 0xFF, 0xFF}, u"12345"},
        {{0xA1, 0x2B, 0xFF, 0xFF, 0xFF}, u"*12#"},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, u""},
        {{0x12, 0x34, 0x56, 0x78, 0x9F}, u"123456789"},
        {{0x12, 0x34, 0x56, 0x78, 0x90}, u"1234567890"},
        {{0x1C, 0x34, 0xFF, 0xFF, 0xFF}, u"1"},  // 12 ends the code
        {{0xD1, 0x23, 0xFF, 0xFF, 0xFF}, u""},   // a high 13 skips its low nibble too
        {{0x12, 0xE4, 0x56, 0xFF, 0xFF}, u"12"}, // nothing after the end is read
    };
    for (const auto &c : cases)
        EXPECT_EQ(CodeToText(c.bytes), QString::fromUtf16(c.text))
            << QString::fromUtf16(c.text).toStdString();
}

// Two characters go into a byte and at most nine are stored, so the tenth nibble is F in every
// case. A bad character among the first nine makes the result false but still takes a nibble as F:
// 1a3 becomes 1F 3F, which CodeToText would read back as just 1.
TEST(CodeText, TextToCode)
{
    const struct {
        const char16_t *text;
        CodeBytes bytes;
        bool invalid;
    } cases[] = {
        {u"123456789", {0x12, 0x34, 0x56, 0x78, 0x9F}, false},
        {u"12", {0x12, 0xFF, 0xFF, 0xFF, 0xFF}, false},
        {u"", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false},
        {u"*#0", {0xAB, 0x0F, 0xFF, 0xFF, 0xFF}, false},
        {u"1234567890", {0x12, 0x34, 0x56, 0x78, 0x9F}, false}, // only 9 are taken
        {u"1a3", {0x1F, 0x3F, 0xFF, 0xFF, 0xFF}, true},         // stored on after the bad one
        {u"é12", {0xF1, 0x2F, 0xFF, 0xFF, 0xFF}, true},
        {u"123456789x", {0x12, 0x34, 0x56, 0x78, 0x9F}, false}, // the 10th is not looked at
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // Starts as zeros, so the expected FF bytes show that TextToCode fills the unused part
        // itself.
        CodeBytes bytes{};
        EXPECT_EQ(TextToCode(text, bytes), !c.invalid) << text.toStdString();
        EXPECT_EQ(bytes, c.bytes) << text.toStdString();
        // The round trip holds only for valid text that fits: 1234567890 is accepted but comes
        // back without its last digit.
        if (!c.invalid && text.size() <= MaxCodeLength) {
            EXPECT_EQ(CodeToText(bytes), text);
        }
    }
}

TEST(CodeText, KeyFilterAndTrimming)
{
    // Backspace passes the filter although no code can contain it; otherwise a typed character
    // could not be deleted.
    for (const QChar c : u"0123456789*#\b"_s)
        EXPECT_TRUE(IsCodeKey(c)) << int(c.unicode());
    // The slash is the character just below 0, so it tests the lower edge of the digit range.
    for (const QChar c : u"aA +-/\r\t\x7f\u00e9"_s)
        EXPECT_FALSE(IsCodeKey(c)) << int(c.unicode());

    // Only the ends are trimmed; the two spaces inside the text stay.
    EXPECT_EQ(TrimText(u" \t\x01 ab  c \r\n"_s), u"ab  c"_s);
    EXPECT_EQ(TrimText(u"\u00a0x\u00a0"_s), u"\u00a0x\u00a0"_s); // only codes up to 32 go
    EXPECT_EQ(TrimText(u"   "_s), QString());
}

// User 1 is the one being edited in the tests. Codes are placed so that some inputs break two
// rules at once, which shows the order of the steps: 5678 belongs both to Bob and to controller 6,
// and *12 is a duplicate that also starts with a star.
class UserCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SiteDataFile::setDefaults(site);
        site.Users[1] = {u"Alice"_s, code(u"1234"_s), {}, 0};
        site.Users[2] = {u"Bob"_s, code(u"5678"_s), {}, 0};
        site.Users[3] = {u"Imported"_s, code(u"*12"_s), {}, 0}; // only an import can do that
        site.Users[4] = {u"Short"_s, code(u"12"_s), {}, 0};
        site.Controllers[4].ManagementCode = code(u"999"_s); // unconfigured still counts
        site.Controllers[5].ManagementCode = code(u"77"_s);
        site.Controllers[6].Type = 2;
        site.Controllers[6].ManagementCode = code(u"5678"_s);
    }
    SiteData site;
};

// Name steps come before code steps, so Bob with 12a stops at the name. A duplicate is reported
// before a bad first character: *12 gives 5, *13 gives 8. Length is checked after the management
// codes, so 77 gives 6 although it is as short as 12, which gives 7.
TEST_F(UserCheckTest, StepsInTheirOrder)
{
    const QString exists = u"The User Name already exists.\r\rCreate another?"_s;
    const struct {
        const char16_t *name;
        const char16_t *code;
        int step;
        QString message;
        CheckField focus;
    } cases[] = {
        {u" \t ", u"x", 1, u"The User Name must be specified"_s, CheckField::Name},
        {u"  dotl \r", u"x", 2, u"Illegal User Name"_s, CheckField::Name},
        {u"Unknown User", u"", 2, u"Illegal User Name"_s, CheckField::Name},
        {u"Bob", u"12a", 3, exists, CheckField::Name},
        {u"Alice", u"", 0, {}, CheckField::None}, // its own name
        {u"ALICE", u"", 0, {}, CheckField::None}, // only the case changed, nobody else bears it
        {u"Carol", u"12a", 4, u"The User Code contains invalid characters"_s, CheckField::Code},
        {u"Carol", u"5678", 5, u"The User Code already exists"_s, CheckField::Code},
        {u"Carol", u"*12", 5, u"The User Code already exists"_s, CheckField::Code},
        {u"Carol", u"1234", 0, {}, CheckField::None}, // its own code
        {u"Carol", u"999", 6, u"The User Code is the same as a Management Code"_s, CheckField::Code},
        {u"Carol", u"77", 6, u"The User Code is the same as a Management Code"_s, CheckField::Code},
        {u"Carol", u"12", 7, u"The User Code is too short"_s, CheckField::Code}, // not "exists"
        {u"Carol", u"1", 7, u"The User Code is too short"_s, CheckField::Code},
        {u"Carol", u"*13", 8, u"The User Code cannot start with a * or #"_s, CheckField::Code},
        {u"Carol", u"#12", 8, u"The User Code cannot start with a * or #"_s, CheckField::Code},
        {u"Carol", u"12*", 0, {}, CheckField::None},
        {u"Carol", u"", 0, {}, CheckField::None},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        const QString codeText = QString::fromUtf16(c.code);
        SCOPED_TRACE(name.toStdString() + " / " + codeText.toStdString());
        // The 1 is the slot being edited, and its own name and code do not count as duplicates.
        // That is why Alice and 1234 pass here while Bob and 5678 do not.
        const CheckResult r = EntryChecks::CheckUser(site, 1, name, codeText);
        EXPECT_EQ(r.step, c.step);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(r.focus, c.focus);
        EXPECT_EQ(r.question, c.step == 3);
        // The trimmed name is filled in for every outcome, also when a step fails.
        EXPECT_EQ(r.trimmedName, TrimText(name));
    }
}

// Yes only settles the name. The code is still checked afterwards, so 12 ends at step 7 with a
// second box, while No leaves the result at step 3.
TEST_F(UserCheckTest, DuplicateNameQuestion)
{
    const struct {
        const char16_t *code;
        MsgButton answer;
        int step;
        int boxes;
    } cases[] = {
        {u"", MsgYes, 0, 1},  // accepted: no further box
        {u"", MsgNo, 3, 1},   // refused without a further message
        {u"12", MsgYes, 7, 2} // the check goes on after Yes
    };
    for (const auto &c : cases) {
        test::FakeMessageService messages;
        messages.answers = {c.answer};
        const CheckResult r =
            EntryChecks::RunUserCheck(site, 1, u" Bob "_s, QString::fromUtf16(c.code), messages);
        EXPECT_EQ(r.step, c.step);
        // Stops the test on a wrong count, because the entries are indexed below.
        ASSERT_EQ(messages.shown.size(), c.boxes);
        const MessageRequest &q = messages.shown[0];
        EXPECT_EQ(q.title, u"Confirm"_s);
        EXPECT_EQ(q.text, u"The User Name already exists.\r\rCreate another?"_s);
        EXPECT_EQ(q.icon, MsgIcon::Question);
        EXPECT_EQ(q.buttons, MsgYes | MsgNo);
        EXPECT_EQ(q.defaultButton, MsgNo);
        if (c.boxes == 2) {
            EXPECT_EQ(messages.shown[1].title, u"Error"_s);
            EXPECT_EQ(messages.shown[1].text, u"The User Code is too short"_s);
            EXPECT_EQ(messages.shown[1].icon, MsgIcon::Error);
        }
    }
}

// The order differs from the user check: here the first character is tested before the duplicates,
// so *12 gives 3 although user 3 has that code. Length comes earlier still, so #1 gives 2. An
// empty code is accepted.
TEST_F(UserCheckTest, ManagementCodeStepsInTheirOrder)
{
    const struct {
        const char16_t *code;
        int step;
        const char16_t *message;
    } cases[] = {
        {u"#12a", 1, u"The Management Code contains invalid characters"},
        {u"#1", 2, u"The Management Code is too short"},
        {u"12", 2, u"The Management Code is too short"},
        {u"*123", 3, u"The Management Code cannot start with a * or #"},
        {u"*12", 3, u"The Management Code cannot start with a * or #"},
        {u"5678", 4, u"The Management Code is the same as a User Code"},
        {u"4321", 0, u""},
        {u"", 0, u""},
    };
    for (const auto &c : cases) {
        const CheckResult r = EntryChecks::CheckManagementCode(site, QString::fromUtf16(c.code));
        EXPECT_EQ(r.step, c.step) << QString::fromUtf16(c.code).toStdString();
        EXPECT_EQ(r.message, QString::fromUtf16(c.message));
        EXPECT_EQ(r.focus, c.step ? CheckField::Code : CheckField::None);
    }
}

} // namespace
} // namespace kvr
