/*
 * Tests the operator login, the operator list, the menu items each access level enables and the
 * login session that ties them together. The list and table tests call static functions on local
 * data. The session tests share a fixture whose callbacks record logged events, applied item sets
 * and logger checks, so each test can compare what the session did, and in which order.
 */
#include "access/AccessSession.h"
#include "access/AccessTable.h"
#include "access/OperatorList.h"

#include <gtest/gtest.h>

using namespace kvr;

namespace {

// One operator per level, so that position and level are the same number: 1, 2 and 3. Positions
// count from 1. Each call returns a fresh list, so tests can change theirs freely.
std::list<Operator> sampleOperators()
{
    return {{QStringLiteral("admin"), QStringLiteral("Secret"), 1},
            {QStringLiteral("Supervisor"), QStringLiteral("pass2"), 2},
            {QStringLiteral("Clerk With A Very Long Name 32ch"), QStringLiteral("pass3"), 3}};
}

} // namespace

TEST(OperatorLogin, MatchesNameWithoutCaseAndPasswordExactly)
{
    auto ops = sampleOperators();
    struct Case {
        const char *name;
        const char *password;
        int expectedPosition; // 0 = no match
    };
    // Names differing only in case must match, while any difference in the password, or a space
    // added to either, must not.
    const Case cases[] = {
        {"admin", "Secret", 1},     {"ADMIN", "Secret", 1},
        {"AdMiN", "Secret", 1},     {"admin", "secret", 0},  // password case counts
        {"admin", "SECRET", 0},     {"admin ", "Secret", 0}, // no trimming of the name
        {" admin", "Secret", 0},    {"admin", "Secret ", 0}, // nor of the password
        {"admin", "", 0},           {"", "", 0},
        {"supervisor", "pass2", 2}, {"clerk with a very long name 32CH", "pass3", 3},
    };
    for (const Case &c : cases) {
        Operator *op =
            OperatorList::matchLogin(ops, QString::fromUtf8(c.name), QString::fromUtf8(c.password));
        // A failed login yields a null operator, for which position() must answer 0; that lets one
        // comparison cover hits and misses.
        EXPECT_EQ(OperatorList::position(ops, op), c.expectedPosition) << c.name << " / " << c.password;
    }
}

TEST(OperatorLogin, PasswordsThatOnlyCollateEqualDoNotMatch)
{
    // Precomposed and decomposed "é" look alike and collate alike, but are
    // different passwords.
    std::list<Operator> ops{{QStringLiteral("x"), QString::fromUtf8("caf\u00e9"), 1}};
    // The stored password has four characters, the typed one five: a plain e followed by a
    // combining accent. A locale-aware comparison could treat them as equal.
    EXPECT_EQ(OperatorList::matchLogin(ops, QStringLiteral("x"), QString::fromUtf8("cafe\u0301")), nullptr);
    EXPECT_NE(OperatorList::matchLogin(ops, QStringLiteral("x"), QString::fromUtf8("caf\u00e9")), nullptr);
}

TEST(OperatorLogin, FirstMatchInListOrderWins)
{
    // Both entries fit the login, and the second has the stronger level, so this also shows that
    // the level plays no part in the choice.
    std::list<Operator> ops{{QStringLiteral("Same"), QStringLiteral("aaaa"), 3},
                            {QStringLiteral("same"), QStringLiteral("aaaa"), 1}};
    EXPECT_EQ(OperatorList::matchLogin(ops, QStringLiteral("SAME"), QStringLiteral("aaaa")), &ops.front());
}

// Follows one appended operator through a removal: it starts at position 4 and moves up to 3 when
// the second entry goes. The reference stays valid because std::list does not move its elements.
TEST(OperatorListOps, AppendRemoveAndPositions)
{
    auto ops = sampleOperators();
    Operator &added = OperatorList::appendNew(ops);
    EXPECT_TRUE(added.Name.isEmpty());
    EXPECT_TRUE(added.Password.isEmpty());
    EXPECT_EQ(added.Level, 3);
    EXPECT_EQ(OperatorList::position(ops, &added), 4);
    EXPECT_EQ(OperatorList::at(ops, 4), &added);

    Operator *second = OperatorList::at(ops, 2);
    ASSERT_TRUE(OperatorList::remove(ops, second));
    EXPECT_EQ(ops.size(), 3u);
    EXPECT_EQ(OperatorList::position(ops, &added), 3);
    EXPECT_EQ(OperatorList::at(ops, 2)->Name, QStringLiteral("Clerk With A Very Long Name 32ch"));
    // Removing the same entry again must report false and leave the list alone.
    EXPECT_FALSE(OperatorList::remove(ops, second));
    // With three entries left, 0 and 4 are the positions just outside the valid range of 1 to 3.
    EXPECT_EQ(OperatorList::at(ops, 0), nullptr);
    EXPECT_EQ(OperatorList::at(ops, 4), nullptr);
}

TEST(AccessTableTest, ItemsPerLevel)
{
    using I = AccessItem;
    // The expected sets build on each other: level 3 adds to what every login gets, level 2 adds
    // to level 3, and level 1 adds to level 2. An unknown level gets only this base set.
    const AccessItems everyLogin = I::LogOutMenuItem | I::LogoutButton | I::PreferencesMenuItem |
                                   I::AllEventsButton | I::SelectedEventsButton;
    const AccessItems level3 = everyLogin | I::AllEventsMenuItem | I::SelectedEventsMenuItem |
                               I::EventOptionsMenuItem | I::ChangeOperatorCodeMenuItem | I::AlarmsMenuItem |
                               I::ReportsMenuItem;
    const AccessItems level2 = level3 | I::UsersMenu | I::UsersButton | I::OperatorsMenuItem;
    const AccessItems level1 = level2 | I::SettingsMenu;

    EXPECT_EQ(AccessTable::loggedOut(), I::LogInMenuItem | I::LoginButton);
    EXPECT_EQ(AccessTable::loggedIn(1), level1);
    EXPECT_EQ(AccessTable::loggedIn(2), level2);
    EXPECT_EQ(AccessTable::loggedIn(3), level3);
    for (int odd : {0, 4, 255})
        EXPECT_EQ(AccessTable::loggedIn(odd), everyLogin) << odd;
    // Logged in, the log-in items are always off.
    for (int level : {0, 1, 2, 3})
        EXPECT_FALSE(AccessTable::loggedIn(level) & (I::LogInMenuItem | I::LoginButton));

    // Ensures that no item is forgotten: one listed in allItems but enabled neither for level 1
    // nor when logged out makes this comparison fail.
    AccessItems all;
    for (AccessItem item : AccessTable::allItems)
        all |= item;
    EXPECT_EQ(all, level1 | AccessTable::loggedOut());
}

namespace {

// The session is declared last because it is built with the state and with callbacks that write to
// the members above it; they must exist before it and outlive it.
struct SessionFixture : ::testing::Test {
    AppState state;
    std::list<Operator> ops = sampleOperators();
    std::vector<EventStruct> events;
    std::vector<AccessItems> applied;
    int pings = 0;
    // The callbacks are, in order, the event log, the applying of an item set and the logger
    // check.
    AccessSession session{state,
                          {[this](const EventStruct &e) { events.push_back(e); },
                           [this](AccessItems items) { applied.push_back(items); }, [this] { ++pings; }}};
};

} // namespace

TEST_F(SessionFixture, LogInLogsEventAppliesLevelAndChecksLogger)
{
    Operator *clerk = OperatorList::at(ops, 3);
    session.logIn(*clerk);
    EXPECT_EQ(state.CurrentOperator, clerk);
    // ASSERT rather than EXPECT, since the lines below index into the vector and must not run when
    // it is empty.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Kind, SoftwareEventKind);
    EXPECT_EQ(events[0].EventText, clerk->Name);
    EXPECT_EQ(events[0].ActionText, QStringLiteral("Logged On"));
    EXPECT_TRUE(events[0].DoorText.isEmpty());
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], AccessTable::loggedIn(3));
    EXPECT_EQ(pings, 1);
}

// Three steps, log in, out and in again, must apply three complete sets, each replacing the one
// before instead of adding to it.
TEST_F(SessionFixture, SwitchingOperatorsReplacesTheWholeItemSet)
{
    session.logIn(*OperatorList::at(ops, 1));
    session.logOut();
    session.logIn(*OperatorList::at(ops, 2));

    ASSERT_EQ(applied.size(), 3u);
    EXPECT_EQ(applied[0], AccessTable::loggedIn(1));
    EXPECT_EQ(applied[1], AccessTable::loggedOut());
    // The level-2 set no longer holds the Settings menu of the level-1 operator.
    EXPECT_EQ(applied[2], AccessTable::loggedIn(2));
    EXPECT_FALSE(applied[2].testFlag(AccessItem::SettingsMenu));
    EXPECT_EQ(session.enabledItems(), AccessTable::loggedIn(2));

    ASSERT_EQ(events.size(), 3u);
    // The log-off event still carries the name of the operator who is leaving, although logging
    // out clears CurrentOperator.
    EXPECT_EQ(events[1].EventText, QStringLiteral("admin"));
    EXPECT_EQ(events[1].ActionText, QStringLiteral("Logged Off"));
    EXPECT_EQ(events[2].EventText, QStringLiteral("Supervisor"));
    EXPECT_EQ(pings, 2); // a log-out does not check the logger
    EXPECT_EQ(state.CurrentOperator, OperatorList::at(ops, 2));
}

// The session, the shared state and the enabled items must all agree after a log-out.
TEST_F(SessionFixture, LogOutLeavesNobodyLoggedIn)
{
    session.logIn(*OperatorList::at(ops, 1));
    session.logOut();
    EXPECT_FALSE(session.loggedIn());
    EXPECT_EQ(state.CurrentOperator, nullptr);
    EXPECT_EQ(session.enabledItems(), AccessTable::loggedOut());
}
