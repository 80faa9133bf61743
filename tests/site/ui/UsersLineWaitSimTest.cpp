// User commands the operator starts while the presence check waits on the
// line: each waits for the line, with the busy display, and then runs; none
// is refused as a communication error.
#include "support/MainWindowOnSim.h"

#include "access/ui/ModalScript.h"
#include "site/SiteFixtures.h"
#include "site/ui/TDisplayUsersForm.h"
#include "site/ui/TEditUserForm.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

// Asks the simulated logger itself and not the program's copy, so true means the user arrived
// there. The name may stand anywhere in a line, so a search for Ann would also find Anna, but not
// the other way round.
bool simHasUser(test::MainWindowOnSim &w, const QString &name)
{
    const QStringList users = w.simCommand(u"users"_s);
    return std::any_of(users.begin(), users.end(), [&](const QString &l) { return l.contains(name); });
}

TEST(UsersLineWait, GetAndSendStartedDuringAnExchangeRunAfterIt)
{
    const struct {
        const char *name;
        MainCommand command;
        // A pointer to a member, because no window exists yet when the table is built; each pass
        // applies it to a window of its own.
        QAction *TMainForm::*item;
        std::function<bool(test::MainWindowOnSim &)> done;
    } cases[] = {
        {"Get from KVR1", MainCommand::GetUsersFromLogger, &TMainForm::GetUsersFromLoggerMenuItem,
         [](test::MainWindowOnSim &w) {
             return std::any_of(w.site->Users.begin(), w.site->Users.end(),
                                [](const UserStruct &u) { return !u.Name.isEmpty(); });
         }},
        {"Send to KVR1", MainCommand::SendUsersToLogger, &TMainForm::SendUsersToLoggerMenuItem,
         [](test::MainWindowOnSim &w) { return simHasUser(w, u"Zelda"_s); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::MainWindowOnSim w;
        QString failure;
        ASSERT_TRUE(w.start(&failure)) << qPrintable(failure);
        w.site->Users[5] = {u"Zelda"_s, test::code(u"5150"_s), {1, 0, 0, 0, 0, 0, 0, 0}, 0};
        // Qt ignores trigger() on an action that was explicitly disabled, so the item is enabled
        // first.
        w.form->setCommandEnabled(c.command, true);
        // Both commands ask before they start, and each pass runs one of them, so one Yes is
        // enough.
        w.messages.answers = {MsgYes};
        bool waitShown = false;
        // The click falls inside a running exchange, so the command can't have the line until that
        // exchange is over.
        ASSERT_TRUE(w.duringBackgroundExchange([&] { (w.form.get()->*c.item)->trigger(); }, &waitShown));
        EXPECT_TRUE(waitShown) << "the busy display while the command waits";
        // Sending takes 800 commands one after another, hence the long limit.
        EXPECT_TRUE(test::pumpUntil([&] { return c.done(w); }, 20000));
        EXPECT_EQ(w.communicationErrors(), 0);
    }
}

// The logger went away (its items are no longer offered) while the command
// waited for the line: the click is dropped, nothing is asked.
TEST(UsersLineWait, ACommandWhoseItemWentAwayWhileItWaitedDoesNotRun)
{
    test::MainWindowOnSim w;
    QString failure;
    ASSERT_TRUE(w.start(&failure)) << qPrintable(failure);
    w.form->setCommandEnabled(MainCommand::GetUsersFromLogger, true);
    // A Yes stands ready, so a command that ran after all would not be held back by its question.
    w.messages.answers = {MsgYes};
    ASSERT_TRUE(w.duringBackgroundExchange([&] {
        w.form->GetUsersFromLoggerMenuItem->trigger();
        w.simCommand(u"unplug"_s);
    }));
    // The program needs some time to notice that the logger is gone; the disabled item is the sign
    // that it has.
    EXPECT_TRUE(test::pumpUntil([&] { return !w.form->GetUsersFromLoggerMenuItem->isEnabled(); }, 10000));
    // This condition can't come true, so events run for the full second. A command that was still
    // waiting gets the time to show itself before the checks.
    test::pumpUntil([] { return false; }, 1000);
    // GoogleTest evaluates the streamed text only when the check fails, so first() is not called
    // on an empty list.
    EXPECT_TRUE(w.messages.shown.isEmpty()) << qPrintable(w.messages.shown.first().text);
    EXPECT_TRUE(std::none_of(w.site->Users.begin(), w.site->Users.end(),
                             [](const UserStruct &u) { return !u.Name.isEmpty(); }));
}

// Two modal windows are nested here, each opened while the line is in use. What to do in a window
// is handed to whenModal before the click that opens it, as a modal window keeps control until it
// closes.
TEST(UsersLineWait, AnOnlineEditInAWindowOpenedDuringAnExchangeReachesTheLogger)
{
    test::MainWindowOnSim w;
    QString failure;
    ASSERT_TRUE(w.start(&failure)) << qPrintable(failure);
    w.site->Users[3] = {u"Ann"_s, test::code(u"1234"_s), {0, 0x05, 0, 0, 0, 0, 0, 0}, 0};
    w.form->setCommandEnabled(MainCommand::DisplayUsers, true);

    // Both flags are set in the window's callback, which may still be running or waiting when the
    // click is done. The test therefore waits for closed before it reads edited.
    bool edited = false;
    bool closed = false;
    const auto inTheWindow = [&](TDisplayUsersForm &users) {
        users.selectSlot(3);
        // Edit, too, is pressed while the presence check waits.
        EXPECT_TRUE(w.duringBackgroundExchange([&] {
            test::whenModal<TEditUserForm>([](TEditUserForm &e) {
                e.UserName->setText(u"Anna"_s);
                e.UpdateControllersCheckBox->setChecked(false);
                e.OKButtonClick();
            });
            users.EditMenuItemClick();
        }));
        // Online, the slot takes the new name only once the logger has accepted the command, so
        // this waits for the whole exchange.
        edited = test::pumpUntil([&] { return w.site->Users[3].Name == u"Anna"_s; }, 10000);
        users.CloseButton->click();
        closed = true;
    };
    ASSERT_TRUE(w.duringBackgroundExchange([&] {
        test::whenModal<TDisplayUsersForm>(inTheWindow);
        w.form->DisplayUsersMenuItem->trigger();
    }));
    // The limit leaves room for the 10 seconds that the callback itself may spend waiting for the
    // edit.
    ASSERT_TRUE(test::pumpUntil([&] { return closed; }, 30000));
    EXPECT_TRUE(edited);
    EXPECT_EQ(w.communicationErrors(), 0);
    EXPECT_TRUE(simHasUser(w, u"Anna"_s));
    // One name-history record for the one change.
    const auto records = std::count_if(w.site->BackupUsers.begin(), w.site->BackupUsers.end(),
                                       [](const BackupUserStruct &b) { return b.Name == u"Ann"_s; });
    EXPECT_EQ(records, 1);
}

} // namespace
} // namespace kvr
