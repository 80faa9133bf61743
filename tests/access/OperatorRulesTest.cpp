#include "access/LevelRule.h"
#include "access/OperatorButtonLayout.h"
#include "access/OperatorList.h"
#include "access/OperatorValidator.h"

#include <gtest/gtest.h>

using namespace kvr;

TEST(OperatorValidatorTest, ChecksInOrderLastFailureWins)
{
    std::list<Operator> ops{{QStringLiteral("admin"), QStringLiteral("xxxxx"), 1},
                            {QStringLiteral("Bob"), QStringLiteral("yyyyy"), 3}};
    Operator *bob = &ops.back();
    Operator fresh; // not in the list, as a brand-new operator would be before it is added
    struct Case {
        const char *name;
        const char *password;
        const Operator *edited;
        const char *message; // "" = accepted
    };
    const Case cases[] = {
        {"Carol", "abcd", &fresh, ""}, // exactly 4 characters
        {"Carol", "abc", &fresh, "Password is too short"},
        {"", "abc", &fresh, "Operator Name must be specified"}, // the name wins over the password
        {"", "abcd", &fresh, "Operator Name must be specified"},
        {" Carol", "abc", &fresh, "Operator Name can not start with a space"},
        {"Egress", "abcd", &fresh, "Illegal Operator Name"},
        {"dotl", "ab", &fresh, "Illegal Operator Name"},
        {"Clear Memory", "abcd", &fresh, "Illegal Operator Name"},
        {"unknown user", "abcd", &fresh, "Illegal Operator Name"},
        {"EGRESS 1", "abcd", &fresh, ""}, // only the whole text is reserved
        {"Egress2", "abcd", &fresh, ""},
        {"BOB", "abcd", &fresh, "Operator Name already exists"}, // case-only duplicate
        {"ADMIN", "abc", &fresh, "Password is too short"},       // duplicate test skipped
        {"Bob", "abcd", bob, ""},                                // his own name is no duplicate
        {"bob", "abcd", bob, ""},
        {"Admin", "abcd", bob, "Operator Name already exists"},
        {"Carol Carol Carol Carol Carol 32", "12345678901234567890123456789012", &fresh, ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(
            OperatorValidator::check(QString::fromUtf8(c.name), QString::fromUtf8(c.password), ops, c.edited),
            QString::fromUtf8(c.message))
            << "'" << c.name << "' / '" << c.password << "'";
    }
}

namespace {
// Operators by level, named after it; "me" is the logged-in one.
struct Site {
    std::list<Operator> ops;
    Operator *add(const char *name, uint8_t level)
    {
        ops.push_back({QString::fromUtf8(name), QStringLiteral("pppp"), level});
        return &ops.back();
    }
};
} // namespace

TEST(LevelRuleTest, VisibilityEditAndDeleteByLevel)
{
    struct Case {
        uint8_t myLevel;
        uint8_t rowLevel; // 255 = the row is me
        bool nameShown;
        bool edit;
        bool del;
    };
    const Case cases[] = {
        // level 1 reaches everyone but never deletes himself
        {1, 1, true, true, true},
        {1, 2, true, true, true},
        {1, 3, true, true, true},
        {1, 0, true, true, true},
        {1, 255, true, true, false},
        // level 2: only higher level numbers, himself for the password
        {2, 1, false, false, false},
        {2, 2, false, false, false},
        {2, 3, true, true, true},
        {2, 0, true, false, false}, // a stored 0 is shown but out of reach
        {2, 255, true, true, false},
        // level 3: nobody but himself
        {3, 1, false, false, false},
        {3, 2, false, false, false},
        {3, 3, false, false, false},
        {3, 255, true, true, false},
    };
    for (const Case &c : cases) {
        Site site;
        Operator *me = site.add("me", c.myLevel);
        const Operator *row = c.rowLevel == 255 ? me : site.add("other", c.rowLevel);
        const auto label = testing::Message() << "me " << int(c.myLevel) << " row " << int(c.rowLevel);
        EXPECT_EQ(!LevelRule::hidesName(me, *row), c.nameShown) << label;
        EXPECT_EQ(LevelRule::displayName(me, *row), c.nameShown ? row->Name : QStringLiteral("************"))
            << label;
        EXPECT_EQ(LevelRule::canEdit(me, *row), c.edit) << label;
        EXPECT_EQ(LevelRule::canDelete(me, *row), c.del) << label;
    }
}

TEST(LevelRuleTest, EditorBoxes)
{
    Site site;
    Operator *one = site.add("one", 1);
    Operator *two = site.add("two", 2);
    Operator *three = site.add("three", 3);
    struct Case {
        Operator *me;
        Operator *edited;
        bool nameBox;
        bool levelBox;
    };
    const Case cases[] = {
        {one, one, false, false},  // own password only
        {one, two, true, true},    // only level 1 changes levels
        {two, three, true, false}, // level 2 renames level 3 but keeps the level
        {two, two, false, false},  {three, three, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LevelRule::nameBoxEnabled(c.me, c.edited), c.nameBox) << c.me->Name.toStdString();
        EXPECT_EQ(LevelRule::levelBoxEnabled(c.me, c.edited), c.levelBox) << c.me->Name.toStdString();
    }
    const std::pair<int, int> indexes[] = {{1, 0}, {2, 1}, {3, 2}, {0, 2}, {7, 2}};
    for (auto [level, index] : indexes)
        EXPECT_EQ(LevelRule::levelIndex(level), index) << level;
}

TEST(OperatorButtonLayoutTest, OneRowOrTwoPairs)
{
    const QSize button(75, 25);
    const auto narrow = OperatorButtonLayout::place(375, button);
    EXPECT_EQ(narrow.panelHeight, 81);
    const int left = (375 - 169) / 2;
    EXPECT_EQ(narrow.positions[0], QPoint(left, 8));       // New
    EXPECT_EQ(narrow.positions[1], QPoint(left + 94, 8));  // Edit
    EXPECT_EQ(narrow.positions[2], QPoint(left, 48));      // Delete under New
    EXPECT_EQ(narrow.positions[3], QPoint(left + 94, 48)); // Close under Edit

    const auto wide = OperatorButtonLayout::place(376, button);
    EXPECT_EQ(wide.panelHeight, 41);
    const int first = (376 - 357) / 2;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(wide.positions[size_t(i)], QPoint(first + i * 94, 8)) << i;
}
