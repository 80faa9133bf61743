// Controller commands the operator starts while the presence check waits on
// the line: each waits for the line, with the busy display, and then runs;
// none is refused as a communication error or silently ignored.
#include "support/MainWindowOnSim.h"

#include "access/ui/ModalScript.h"
#include "controllers/ui/TDisplayControllersForm.h"
#include "controllers/ui/TEditControllerForm.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

// Sends the simulator a command and looks for the text in any line of its answer. This shows what
// the simulated logger holds, not what the program believes it sent.
bool simSays(test::MainWindowOnSim &w, const QString &command, const QString &text)
{
    const QStringList lines = w.simCommand(command);
    return std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(text); });
}

TEST(ControllersLineWait, GetAndSendSettingsStartedDuringAnExchangeRunAfterIt)
{
    const struct {
        const char *name;
        MainCommand command;
        // A pointer to the member, so that one loop can trigger either menu item on the main
        // window made new for each pass.
        QAction *TMainForm::*item;
        std::function<bool(test::MainWindowOnSim &)> done;
    } cases[] = {
        {"Get from KVR1", MainCommand::GetSettingsFromLogger, &TMainForm::GetSettingsFromLoggerMenuItem,
         [](test::MainWindowOnSim &w) {
             return std::any_of(w.site->Controllers.begin(), w.site->Controllers.end(),
                                [](const ControllerStruct &c) { return c.Type != 0; });
         }},
        {"Send to KVR1", MainCommand::SendSettingsToLogger, &TMainForm::SendSettingsToLoggerMenuItem,
         [](test::MainWindowOnSim &w) { return simSays(w, u"controllers"_s, u"Annex"_s); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::MainWindowOnSim w;
        QString failure;
        ASSERT_TRUE(w.start(&failure)) << qPrintable(failure);
        // The send case looks for this name in the simulator's list, so it has to be in the site
        // data before the command starts.
        w.site->Controllers[7].Type = 1;
        w.site->Controllers[7].Door1Name = u"Annex"_s;
        w.form->setCommandEnabled(c.command, true);
        // The answer is laid ready before the trigger, because the command asks for confirmation
        // while it runs.
        w.messages.answers = {MsgYes};
        bool waitShown = false;
        ASSERT_TRUE(w.duringBackgroundExchange([&] { (w.form.get()->*c.item)->trigger(); }, &waitShown));
        EXPECT_TRUE(waitShown) << "the busy display while the command waits";
        // The command may still be at work when the exchange is over, so its result is waited for
        // and not read at once.
        EXPECT_TRUE(test::pumpUntil([&] { return c.done(w); }, 20000));
        EXPECT_EQ(w.communicationErrors(), 0);
    }
}

TEST(ControllersLineWait, TheWindowsSendUploadAndReprogramWaitForTheLine)
{
    test::MainWindowOnSim w;
    QString failure;
    ASSERT_TRUE(w.start(&failure)) << qPrintable(failure);
    // The logger's controllers first, with the line free.
    w.form->setCommandEnabled(MainCommand::GetSettingsFromLogger, true);
    w.messages.answers = {MsgYes};
    w.form->GetSettingsFromLoggerMenuItem->trigger();
    const auto configured = std::find_if(w.site->Controllers.begin(), w.site->Controllers.end(),
                                         [](const ControllerStruct &c) { return c.Type != 0; });
    // Upload and reprogram are only offered for a slot with a controller, so the rest of the test
    // needs one that the logger really has.
    ASSERT_NE(configured, w.site->Controllers.end());
    const int slot = int(configured - w.site->Controllers.begin());
    // The simulator counts controllers from 1 and the slots from 0: slot 0 is its controller 1.
    const QString number = QString::number(slot + 1);
    // Gives the simulated controller the code 4711, which must turn up among the logger's users
    // once the upload has run.
    w.simCommand(u"heldcode "_s + number + u" 700 4711"_s);
    // Older messages are removed so that the search for the reprogram question finds only one
    // asked later.
    w.messages.shown.clear();

    bool closed = false;
    // Runs inside the modal window. Each operation is waited for before the next begins, so that
    // each one meets a background exchange of its own and not the operation before it.
    const auto inTheWindow = [&](TDisplayControllersForm &window) {
        window.selectRow(slot);
        // Send: the editor's OK with the send box off (the logger only).
        EXPECT_TRUE(w.duringBackgroundExchange([&] {
            // Set before the Edit click, because the editor opens modally during that click and
            // this script has to close it.
            test::whenModal<TEditControllerForm>([](TEditControllerForm &e) {
                e.Out[0].Name->setText(u"Porch"_s);
                e.SendSettingsCheckBox->setChecked(false);
                e.OKButtonClick();
            });
            window.EditButtonClick();
        }));
        EXPECT_TRUE(test::pumpUntil([&] { return simSays(w, u"controllers"_s, u"Porch"_s); }, 10000));

        // Upload: confirmed, the users not fetched afterwards.
        w.messages.answers = {MsgYes, MsgNo};
        EXPECT_TRUE(w.duringBackgroundExchange([&] { window.UploadFromButtonClick(); }));
        EXPECT_TRUE(test::pumpUntil([&] { return simSays(w, u"users"_s, u"4711"_s); }, 10000));

        // Reprogram: confirmed, without sending the users first.
        w.messages.answers = {MsgYes, MsgNo};
        const auto asked = [&] {
            return std::any_of(w.messages.shown.begin(), w.messages.shown.end(),
                               [](const MessageRequest &m) { return m.title == u"Confirm Reprogram"_s; });
        };
        EXPECT_TRUE(w.duringBackgroundExchange([&] { window.ReprogramButtonClick(); }));
        // An enabled panel alone proves nothing, as it is also enabled before the command starts.
        // Together with the question having been asked it shows that the command has run and
        // finished.
        EXPECT_TRUE(test::pumpUntil([&] { return asked() && window.ButtonPanel->isEnabled(); }, 10000));
        EXPECT_TRUE(test::pumpUntil([&] { return !w.state.Busy; }, 10000));
        window.CloseButton->click();
        closed = true;
    };
    ASSERT_TRUE(w.duringBackgroundExchange([&] {
        test::whenModal<TDisplayControllersForm>(inTheWindow);
        w.form->ControllersMenuItem->trigger();
    }));
    // The flag is set by the script's last step, so this wait covers all three operations and has
    // the longest limit.
    ASSERT_TRUE(test::pumpUntil([&] { return closed; }, 60000));
    EXPECT_EQ(w.communicationErrors(), 0);
}

} // namespace
} // namespace kvr
