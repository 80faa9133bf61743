/*
 * Drives the log-in, log-out and operator menu handlers without the main window's menus. The hooks
 * record each event, applied item set, ping and save, so the tests read a handler's effects from
 * these lists and counters as well as from the shared state. A login needs its answer queued
 * before the handler is called, because the handler returns only when the modal box has closed.
 */
#include "access/ui/AccessHandlers.h"
#include "access/AccessTable.h"
#include "access/ui/TLoginBox.h"

#include "support/FakeMessageService.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kvr;
using namespace Qt::StringLiterals;

namespace {

struct HandlersFixture : ::testing::Test {
    AppState state;
    SiteData site;
    test::FakeMessageService messages;
    QWidget mainWindow;
    std::vector<EventStruct> events;
    std::vector<AccessItems> applied;
    int pings = 0;
    int saves = 0;
    std::unique_ptr<AccessHandlers> handlers;

    void SetUp() override
    {
        site.Operators = {{u"admin"_s, u"Secret"_s, 1}, {u"clerk"_s, u"pppp"_s, 3}};
        handlers = std::make_unique<AccessHandlers>(
            state, site, messages, &mainWindow,
            AccessHandlers::Hooks{[this](const EventStruct &e) { events.push_back(e); },
                                  [this](AccessItems items) { applied.push_back(items); },
                                  [this] { ++pings; }, [this] { ++saves; }});
    }

    // Types into the login box once the handler has shown it.
    void answerLogin(const QString &name, const QString &password, bool ok)
    {
        // The zero timer fires in the login box's own event loop, so it must be started before the
        // box opens. Name and password are captured by copy because the caller's strings are gone
        // by then.
        QTimer::singleShot(0, &mainWindow, [=] {
            auto *box = qobject_cast<TLoginBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            box->LoginName->setText(name);
            box->LoginPassword->setText(password);
            if (ok)
                box->LoginButton->click();
            else
                box->CancelButton->click();
        });
    }
};

} // namespace

TEST_F(HandlersFixture, LogInThenOutAppliesLevelsAndLogsBothEvents)
{
    answerLogin(u"CLERK"_s, u"pppp"_s, true);
    handlers->LogInMenuItemClick();
    ASSERT_EQ(state.CurrentOperator, &site.Operators.back());
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied.back(), AccessTable::loggedIn(3));
    EXPECT_EQ(pings, 1);

    handlers->LogOutMenuItemClick();
    EXPECT_EQ(state.CurrentOperator, nullptr);
    EXPECT_EQ(applied.back(), AccessTable::loggedOut());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].ActionText, u"Logged On"_s);
    EXPECT_EQ(events[1].ActionText, u"Logged Off"_s);
    // The name is the stored one, not the typed CLERK, and it reaches the event although nobody is
    // logged in any more.
    EXPECT_EQ(events[1].EventText, u"clerk"_s);
}

TEST_F(HandlersFixture, CancelledLoginChangesNothing)
{
    // The name and password are right, so only Cancel can keep the login from happening.
    answerLogin(u"admin"_s, u"Secret"_s, false);
    handlers->LogInMenuItemClick();
    EXPECT_EQ(state.CurrentOperator, nullptr);
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(pings, 0);
}

TEST_F(HandlersFixture, OperatorHandlersNeedTheRightLevel)
{
    // Nobody logged in, or a level-3 operator for the operators window: the
    // handlers refuse even if called with the menu item disabled.
    handlers->ChangeOperatorCodeMenuItemClick();
    handlers->OperatorsMenuItemClick();
    // Level 3 may change its own code, so only the operators window is tried again.
    state.CurrentOperator = &site.Operators.back();
    handlers->OperatorsMenuItemClick();
    EXPECT_EQ(state.EditedOperator, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(saves, 0);
}
