/*
 * Drives the user editor and the users window against fakes for messages, logger channel and
 * clock. The tests set up slots and controllers in one SiteData that the window, the editor and
 * UserUpdate all work on, act on the widgets, and then look at the site, the model and the
 * recorded messages, calls and saves. The editor is either built directly with makeEditor or
 * reached through the window, where the runEditor hook takes its place on screen and its return
 * value stands for OK or Cancel. Controllers and the online state have to be set before a window
 * or editor is built.
 */
#include "site/ui/TDisplayUsersForm.h"
#include "site/ui/TEditUserForm.h"

#include "FakeMessageService.h"
#include "FakeShell.h"
#include "FixedClock.h"
#include "FocusWalk.h"
#include "site/ScriptedLoggerChannel.h"
#include "site/SiteFixtures.h"

#include "site/UserUpdate.h"
#include "site/UsersModel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

using test::code;

// Controllers 0, 3 and 5 are set up with two, two and one door, which makes five door columns.
// Indexes start at 0, while the numbers shown to the user start at 1. Slots 0 to 2 cover a full
// user, a code without a name, and another full user.
struct UsersWindowFixture : ::testing::Test {
    void SetUp() override
    {
        SiteDataFile::setDefaults(site);
        site.Controllers[0].Type = 4; // QDC2 series 2
        site.Controllers[0].Door1Name = u"Front"_s;
        site.Controllers[0].Door2Name = u"Back"_s;
        site.Controllers[3].Type = 6; // QDC2 series 3
        site.Controllers[3].Door1Name = u"Lab A"_s;
        site.Controllers[3].Door2Name = u"Lab B"_s;
        // Each door takes two bits, the first door the low two: 0x09 is binary 10 01, so door 1 is
        // 1, Momentary, and door 2 is 2, Toggle.
        site.Controllers[3].Settings[37] = 0x09;
        site.Controllers[5].Type = 5; // QDC1 series 3
        site.Controllers[5].Door1Name = u"Store"_s;
        site.Users[0] = {u"Ann"_s, code(u"1234"_s), {0x06, 0, 0, 0x01, 0, 0x02, 0, 0}, 100};
        site.Users[2] = {u"Bob"_s, code(u"555"_s), {0x01, 0, 0, 0, 0, 0, 0, 0}, 0};
        site.Users[1].Code = code(u"999"_s); // a code without a name: a free slot
    }
    // Hooks a test leaves empty are tied to updateChecked, so the tick is remembered between
    // windows as a setting would be. Hooks it does set are kept.
    std::unique_ptr<TDisplayUsersForm> makeWindow(TDisplayUsersForm::Hooks hooks = {})
    {
        if (!hooks.writeUpdateControllersChecked)
            hooks.writeUpdateControllersChecked = [this](bool on) { updateChecked = on; };
        if (!hooks.readUpdateControllersChecked)
            hooks.readUpdateControllersChecked = [this] { return updateChecked; };
        return std::make_unique<TDisplayUsersForm>(state, site, messages, dialogs, update, std::move(hooks));
    }
    // Makes hooks in which the given function plays the editor's user: it may change the fields,
    // then returns true for OK or false for Cancel.
    static TDisplayUsersForm::Hooks answering(std::function<bool(TEditUserForm &)> editor)
    {
        TDisplayUsersForm::Hooks hooks;
        hooks.runEditor = std::move(editor);
        return hooks;
    }
    // The online state is passed by value here, so a test has to set state.Online before this
    // call.
    std::unique_ptr<TEditUserForm> makeEditor(int slot)
    {
        return std::make_unique<TEditUserForm>(site, messages, slot, state.Online, true);
    }

    struct NoDialogs : FileDialogs {
        QString getSaveFileName(const QString &, const QString &, const QStringList &, int &) override
        {
            return {};
        }
        QString getOpenFileName(const QString &, const QString &, const QStringList &) override { return {}; }
    };

    SiteData site;
    AppState state;
    test::FakeMessageService messages;
    test::ScriptedLoggerChannel channel;
    test::FakeShell shell;
    test::FixedClock clock{QDateTime(QDate(2026, 3, 4), QTime(10, 0), QTimeZone::utc()), QTimeZone::utc()};
    NoDialogs dialogs;
    QList<QPair<int, QByteArray>> reports;
    int saves = 0;
    bool updateChecked = true;
    // Takes the members above it, so it stays last. Its callbacks record each controller reply in
    // reports and count the saves instead of writing a file.
    UserUpdate update{site,
                      state,
                      channel,
                      shell,
                      messages,
                      clock,
                      {[this](int index, const QByteArray &reply) {
                           reports.append({index, reply});
                           return true;
                       },
                       [this] { ++saves; }}};
};

// Slot 450 has no code, so the lists show what a new user would start with.
TEST_F(UsersWindowFixture, EditorPanelsFollowTheControllers)
{
    auto e = makeEditor(450);
    EXPECT_EQ(e->windowTitle(), u"Edit User 450"_s);
    EXPECT_FALSE(e->ControllerPanels[0]->isHidden());
    EXPECT_TRUE(e->ControllerPanels[1]->isHidden());
    EXPECT_TRUE(e->NoControllersPanel->isHidden());
    // Slot 450 is beyond a series-2 controller: both lists fixed on disabled.
    EXPECT_FALSE(e->Door1Lists[0]->isEnabled());
    EXPECT_FALSE(e->Door2Lists[0]->isEnabled());
    EXPECT_EQ(e->Door1Lists[0]->currentText(), u"disabled"_s);
    // A slot without a code starts from the series-3 defaults of byte 37.
    EXPECT_TRUE(e->Door1Lists[3]->isEnabled());
    // Both texts come from the 0x09 in byte 37: the low two bits give 1 for the first door and the
    // next two give 2 for the second.
    EXPECT_EQ(e->Door1Lists[3]->currentText(), u"Momentary"_s);
    EXPECT_EQ(e->Door2Lists[3]->currentText(), u"Toggle"_s);
    EXPECT_TRUE(e->Door2Lists[5]->isHidden()); // one door
    EXPECT_EQ(e->Door1Labels[3]->text(), u"Lab A"_s);
    EXPECT_FALSE(e->UpdateControllersCheckBox->isEnabled()); // offline
    e->UserName->setText(u"  New Person "_s);
    e->UserCode->setText(u"4444"_s);
    const UserEdit edit = e->edit();
    EXPECT_EQ(edit.name, u"New Person"_s);
    EXPECT_EQ(edit.code, code(u"4444"_s));
    // Controller 0 stays 0 because the slot is out of its reach, controller 3 carries over its
    // default 0x09, and the one-door controller 5 has Momentary in the low bits.
    EXPECT_EQ(edit.modes, (std::array<uint8_t, 8>{0, 0, 0, 0x09, 0, 0x01, 0, 0}));
    // makeEditor passes true for the box, yet offline the answer is false.
    EXPECT_FALSE(e->updateControllers());

    // No controllers at all.
    for (auto &c : site.Controllers)
        c.Type = 0;
    // A new editor is needed, because the panels are chosen while it is being built.
    auto bare = makeEditor(3);
    EXPECT_FALSE(bare->NoControllersPanel->isHidden());
    EXPECT_EQ(bare->NoControllersPanel->text(), u"There are no controllers setup"_s);
    EXPECT_EQ(bare->edit().modes, (std::array<uint8_t, 8>{}));
}

TEST_F(UsersWindowFixture, EditorChecksInOrderWithFocus)
{
    state.Online = true;
    auto e = makeEditor(5);
    e->show();
    EXPECT_TRUE(e->UpdateControllersCheckBox->isEnabled());
    struct Case {
        QString name;
        QString code;
        QString message;
        QLineEdit *focus;
    };
    // Most cases break a later rule too, so the message shows which check comes first: the code 12
    // is also too short in the first two, but the name is reported. 555 is Bob's code. The last
    // case has a valid code, so just the characters of the name are left to fail.
    const Case cases[] = {
        {u"   "_s, u"12"_s, u"The User Name must be specified"_s, e->UserName},
        {u" dotl "_s, u"12"_s, u"Illegal User Name"_s, e->UserName},
        {u"Carl"_s, u"555"_s, u"The User Code already exists"_s, e->UserCode},
        {u"Carl"_s, u"12"_s, u"The User Code is too short"_s, e->UserCode},
        {u"Carl"_s, u"#12"_s, u"The User Code cannot start with a * or #"_s, e->UserCode},
        {u"Zoë 中"_s, u"123"_s, u"The User Name contains characters that cannot be stored"_s, e->UserName},
    };
    for (const Case &c : cases) {
        messages.shown.clear();
        e->UserName->setText(c.name);
        e->UserCode->setText(c.code);
        e->OKButtonClick();
        ASSERT_EQ(messages.shown.size(), 1) << c.message.toStdString();
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].title, u"Error"_s);
        // The application has a focus widget just while one of its windows is active, which a test
        // run cannot count on, so the dialog's own focus child is accepted as well.
        EXPECT_EQ(QApplication::focusWidget() == c.focus || e->focusWidget() == c.focus, true)
            << c.message.toStdString();
        EXPECT_EQ(e->result(), 0);
    }
    // A refused name stays as it was typed, so the user can correct it.
    EXPECT_EQ(e->UserName->text(), u"Zoë 中"_s);

    // The code field takes keypad characters only.
    e->UserCode->clear();
    e->UserCode->setFocus();
    // Typed keys pass the field's input filter, which setText would bypass. The a and the x are
    // dropped and the rest is kept in order.
    QTest::keyClicks(e->UserCode, u"1a2*#x3"_s);
    EXPECT_EQ(e->UserCode->text(), u"12*#3"_s);

    messages.shown.clear();
    e->UserName->setText(u" Carl "_s);
    // Three characters are enough, and a * is refused just at the start.
    e->UserCode->setText(u"12*"_s);
    e->OKButtonClick();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(e->result(), int(QDialog::Accepted));
    EXPECT_TRUE(e->updateControllers());
}

TEST_F(UsersWindowFixture, TheEditorIsWalkedFromTheKeyboardBothWaysWithoutSilentStops)
{
    auto editor = makeEditor(3);
    editor->show();
    // Without an active window focusWidget() would be null and Tab would have nowhere to start.
    QApplication::setActiveWindow(editor.get());
    ASSERT_EQ(QApplication::focusWidget(), editor->UserName);
    const QList<QWidget *> forward = test::focusWalk(editor->UserName, true);
    EXPECT_EQ(test::silentStops(forward), "");
    EXPECT_TRUE(forward.contains(editor->OKButton));
    EXPECT_TRUE(forward.contains(editor->CancelButton));
    // Walking backwards has to give the same stops in reverse, so a stop reachable in one
    // direction alone would show up here.
    EXPECT_EQ(test::focusWalk(editor->UserName, false), QList<QWidget *>(forward.rbegin(), forward.rend()));
}

TEST_F(UsersWindowFixture, WindowColumnsEnablingAndNew)
{
    auto w = makeWindow();
    EXPECT_EQ(w->windowTitle(), u"Users"_s);
    // Three fixed columns, then one for each door of controllers 0, 3 and 5; controllers without a
    // type add none.
    EXPECT_EQ(w->model()->columnCount(), 3 + 2 + 2 + 1);
    EXPECT_EQ(w->selectedSlot(), 0);
    EXPECT_TRUE(w->EditButton->isEnabled());
    EXPECT_TRUE(w->DeleteButton->isEnabled());
    w->selectSlot(1); // a code but no name
    EXPECT_TRUE(w->EditButton->isEnabled());
    EXPECT_FALSE(w->DeleteButton->isEnabled());
    EXPECT_FALSE(w->DeleteMenuItem->isEnabled());

    // New opens the editor on the lowest slot without a name (1), and Cancel changes nothing.
    int opened = -1;
    // The slot is read from the last three characters of the editor's title, and false stands for
    // Cancel.
    auto w2 = makeWindow(answering([&](TEditUserForm &e) {
        opened = e.windowTitle().right(3).toInt();
        return false;
    }));
    w2->NewUserButtonClick();
    // Slot 0 is Ann's and slot 1 has a code but no name, so it counts as free.
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(saves, 0);

    // Every slot named: New does nothing.
    for (auto &u : site.Users)
        if (u.Name.isEmpty())
            u.Name = u"x"_s;
    // Back to -1, so that a further opening of the editor would be noticed.
    opened = -1;
    w2->NewUserButtonClick();
    EXPECT_EQ(opened, -1);
}

// The editor's answer makes UserUpdate send a command, and the channel looks at the window at that
// very moment. The fixture's own update is bound to the plain channel, so this test builds another
// around the watching one.
TEST_F(UsersWindowFixture, EditOnlineDisablesTheWindowWhileTheLoggerWorks)
{
    state.Online = true;
    // Starts as true, so the test also fails if no command is sent and the channel never looks.
    bool panelEnabledDuringCommand = true;
    struct WatchingChannel : test::ScriptedLoggerChannel {
        std::function<void()> during;
        bool sendLoggerCommand(const QByteArray &c, QByteArray &r, int n, int t, bool b, bool *l) override
        {
            if (during)
                during();
            return ScriptedLoggerChannel::sendLoggerCommand(c, r, n, t, b, l);
        }
    } watching;
    UserUpdate u(site, state, watching, shell, messages, clock,
                 {[this](int index, const QByteArray &reply) {
                      reports.append({index, reply});
                      return true;
                  },
                  [this] { ++saves; }});
    TDisplayUsersForm::Hooks hooks = answering([](TEditUserForm &e) {
        e.UserName->setText(u"Annie"_s);
        e.Door1Lists[0]->setCurrentIndex(2);
        e.UpdateControllersCheckBox->setChecked(false);
        return true;
    });
    hooks.readUpdateControllersChecked = [] { return true; };
    hooks.writeUpdateControllersChecked = [this](bool on) { updateChecked = on; };
    TDisplayUsersForm w(state, site, messages, dialogs, u, hooks);
    // Set after the window is built because it looks into it. The or makes the check fail if
    // either the buttons or the File menu stayed usable.
    watching.during = [&] { panelEnabledDuringCommand = w.ButtonPanel->isEnabled() || w.FileMenu->isEnabled(); };
    // One successful answer with an empty reply, enough for the single command expected.
    watching.answers = {{true, {}}};
    w.selectSlot(0);
    w.EditMenuItemClick();
    EXPECT_FALSE(panelEnabledDuringCommand);
    EXPECT_TRUE(w.ButtonPanel->isEnabled());
    ASSERT_EQ(watching.calls.size(), 1);
    // A ticked box sends 17 instead. The cast keeps the byte unsigned where char is signed.
    EXPECT_EQ(quint8(watching.calls[0].command[1]), 18); // box unticked
    EXPECT_EQ(site.Users[0].Name, u"Annie"_s);
    // Index 2 goes into the low two bits and the second door keeps its 1 in the next two: 2 + 1 *
    // 4 = 6.
    EXPECT_EQ(site.Users[0].OutputModes[0], 0x06);
    EXPECT_EQ(w.model()->text(w.model()->rowOfSlot(0), UsersModel::NameColumn), u"Annie"_s);
    // The window was told true at the start, so false here shows that the editor's choice was
    // written back.
    EXPECT_FALSE(updateChecked);
    EXPECT_EQ(saves, 1);
}

TEST_F(UsersWindowFixture, KeysAndDelete)
{
    auto w = makeWindow(answering([](TEditUserForm &) { return false; }));
    w->show();
    w->selectSlot(2);
    messages.answers = {MsgYes};
    QTest::keyClick(w->UsersListView, Qt::Key_Delete);
    // The whole record is emptied, code and modes included, not just the name.
    EXPECT_EQ(site.Users[2], UserStruct{});
    EXPECT_EQ(w->model()->text(w->model()->rowOfSlot(2), UsersModel::NameColumn), QString());
    EXPECT_FALSE(w->DeleteButton->isEnabled());
    EXPECT_EQ(saves, 1);
    // Del on a row without a name does nothing.
    QTest::keyClick(w->UsersListView, Qt::Key_Delete);
    // The one message is the question of the first Del; the second asked nothing.
    EXPECT_EQ(messages.shown.size(), 1);

    // Sorting by code keeps the selection on its slot.
    w->selectSlot(0);
    w->UsersListViewColumnClick(UsersModel::CodeColumn);
    EXPECT_EQ(w->selectedSlot(), 0);
    // Compared as text, 1234 would come before 999, so codes are not sorted as plain text. Slots
    // without a code do not come first either.
    EXPECT_EQ(w->model()->slotAt(0), 1); // "999" before "1234"
}

TEST_F(UsersWindowFixture, GeometryIsKeptPerDoor)
{
    // A stored width of 0 means none was kept, so the name column gets its default of 150 below.
    state.UsersColumns = {40, 0, 90};
    // Door widths are stored at controller index * 2 + door, both from 0: 3 * 2 + 1 = 7.
    state.UsersOutputColumns[7] = 111; // controller 4 door 2
    state.UsersOutputColumns[3] = 55;  // controller 2 door 2: no column, kept as it is
    auto w = makeWindow();
    QHeaderView *h = w->UsersListView->header();
    EXPECT_EQ(h->sectionSize(0), 40);
    EXPECT_EQ(h->sectionSize(1), 150);
    EXPECT_EQ(h->sectionSize(2), 90);
    // The view has columns just for existing doors, so the same door is the fourth of them, after
    // both of controller 0 and the first of controller 3.
    EXPECT_EQ(h->sectionSize(3 + 3), 111);
    EXPECT_EQ(h->sectionSize(3), 80);
    // Section 3 is the first door of controller 0, so its width has to arrive in
    // UsersOutputColumns[0].
    h->resizeSection(3, 99);
    w->resize(600, 500);
    // Closing through done() is what writes the geometry to state, even when the dialog is
    // rejected.
    w->done(QDialog::Rejected);
    EXPECT_EQ(state.UsersWindow.Width, 600);
    EXPECT_EQ(state.UsersOutputColumns[0], 99);
    EXPECT_EQ(state.UsersOutputColumns[3], 55);
    EXPECT_EQ(state.UsersColumns[1], 150);

    // The buttons sit as a centred group, 17 apart.
    w->ButtonPanel->resize(500, 41);
    // Called directly because Qt holds back resize events for a window that has not been shown.
    w->ButtonPanelResize();
    // Four buttons of 75 and three gaps of 17 take 351 of the 500, and half of the remaining 149
    // is 74 in whole numbers.
    EXPECT_EQ(w->EditButton->x(), (500 - 4 * 75 - 51) / 2);
    EXPECT_EQ(w->NewButton->x() - w->EditButton->x(), 75 + 17);
}

} // namespace
} // namespace kvr
