// The controllers window and the controller editor, built for real on the
// offscreen platform, with a scripted logger behind them.
#include "access/ui/ModalScript.h"
#include "site/ScriptedLoggerChannel.h"
#include "support/FakeMessageService.h"
#include "support/FakeShell.h"
#include "support/FocusWalk.h"

#include "controllers/ControllerTransfers.h"
#include "controllers/ControllersModel.h"
#include "controllers/ui/ControllersHandlers.h"
#include "controllers/ui/TDisplayControllersForm.h"
#include "controllers/ui/TEditControllerForm.h"
#include "site/CodeText.h"
#include "site/SiteDataFile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace kvr;
using namespace Qt::StringLiterals;

namespace {

// Every test starts from default site data with controllers in slots 0 to 2 only; the other five
// slots stay empty. hooksRun collects the hooks in the order they are called, so tests can compare
// order as well as number. transfers is declared last and is therefore destroyed before the
// members it was built from.
struct ControllersUi : ::testing::Test {
    AppState state;
    SiteData site;
    test::ScriptedLoggerChannel channel;
    test::FakeShell shell;
    test::FakeMessageService messages;
    QStringList hooksRun;
    // The answer the window gets when it asks how the send box was last left. The hook that
    // reports a change only logs it, so this stays true unless a test sets it.
    bool sendChecked = true;
    std::unique_ptr<ControllerTransfers> transfers;

    void SetUp() override
    {
        SiteDataFile::setDefaults(site);
        auto setUp = [&](int slot, int type, const QString &door1, const QString &door2) {
            site.Controllers[size_t(slot)].Type = uint8_t(type);
            site.Controllers[size_t(slot)].Door1Name = door1;
            site.Controllers[size_t(slot)].Door2Name = door2;
        };
        // Slots 0 and 2 get two-door types and slot 1 a one-door type. Slot 1 still gets a second
        // door name, so that a test can see the list hide it.
        setUp(0, 6, u"Front Entrance"_s, u"reception"_s);
        setUp(1, 3, u"warehouse"_s, u"Unused"_s);
        setUp(2, 2, u"Stair A"_s, u"Stair B"_s);
        ControllerTransfers::Hooks hooks;
        hooks.reportControllerErrors = [this](int slot, const QByteArray &) {
            hooksRun << u"report %1"_s.arg(slot);
            return true;
        };
        hooks.saveSiteData = [this] { hooksRun << u"save"_s; };
        transfers = std::make_unique<ControllerTransfers>(state, site, channel, shell, messages, hooks);
    }
    TDisplayControllersForm::Hooks windowHooks()
    {
        return {[this] { hooksRun << u"save"_s; }, [this] { return sendChecked; },
                [this](bool on) { hooksRun << (on ? u"send box on"_s : u"send box off"_s); }};
    }
    std::unique_ptr<TDisplayControllersForm> makeWindow()
    {
        return std::make_unique<TDisplayControllersForm>(state, site, messages, *transfers, windowHooks());
    }
    // Reads the cells in display order, top row first, so after a sort the result shows the new
    // order and not the slot order.
    static QStringList column(const TDisplayControllersForm &w, int col)
    {
        QStringList out;
        for (int r = 0; r < w.model()->rowCount(); ++r)
            out << w.model()->text(r, col);
        return out;
    }
};

TEST_F(ControllersUi, RowsShowTypesAndTheDoorsEachTypeHas)
{
    auto w = makeWindow();
    EXPECT_EQ(w->windowTitle(), u"Controllers"_s);
    EXPECT_EQ(column(*w, ControllersModel::NoColumn).join(u','), u"1,2,3,4,5,6,7,8"_s);
    EXPECT_EQ(column(*w, ControllersModel::TypeColumn).mid(0, 4),
              (QStringList{u"QDC2 series 3"_s, u"QDC1 series 2"_s, u"QDC2 series 1"_s, u"none"_s}));
    // Slot 1 has the name "Unused" stored for its second door, yet its cell must be blank: the
    // type decides what is shown, not the stored text.
    EXPECT_EQ(column(*w, ControllersModel::Door1Column).mid(0, 4),
              (QStringList{u"Front Entrance"_s, u"warehouse"_s, u"Stair A"_s, u""_s}));
    EXPECT_EQ(column(*w, ControllersModel::Door2Column).mid(0, 4),
              (QStringList{u"reception"_s, u""_s, u"Stair B"_s, u""_s}));
    EXPECT_EQ(w->selectedSlot(), 0);
}

TEST_F(ControllersUi, OperationsNeedTheLoggerAndAController)
{
    auto w = makeWindow();
    // The order is Edit, then the two buttons that need the logger, then their two menu items. A
    // button and its menu item must agree in every state.
    auto enabled = [&] {
        return std::array<bool, 5>{w->EditButton->isEnabled(), w->UploadFromButton->isEnabled(),
                                   w->ReprogramButton->isEnabled(), w->UploadFromMenuItem->isEnabled(),
                                   w->ReprogramMenuItem->isEnabled()};
    };
    using B = std::array<bool, 5>;
    EXPECT_EQ(enabled(), (B{true, false, false, false, false}));
    // Both the shared state and the window are set here. The window refreshes its buttons when it
    // is told, so changing the state alone is not enough for this check.
    state.Online = true;
    w->SetLoggerOnline(true);
    EXPECT_EQ(enabled(), (B{true, true, true, true, true}));
    w->selectRow(3); // no controller
    EXPECT_EQ(enabled(), (B{true, false, false, false, false}));
    // With no row selected even Edit goes off, whereas on an empty slot it stays on, since editing
    // is how a controller gets its type.
    w->ControllersList->selectionModel()->clearSelection();
    EXPECT_EQ(enabled(), (B{false, false, false, false, false}));
    w->selectRow(0);
    state.Online = false;
    w->SetLoggerOnline(false);
    EXPECT_EQ(enabled(), (B{true, false, false, false, false}));
}

TEST_F(ControllersUi, HeaderClicksSortAndReverse)
{
    auto w = makeWindow();
    QHeaderView *header = w->ControllersList->header();
    // The signal is emitted directly, so no mouse position is needed. Five of the eight slots have
    // no door name, so the three named rows start at row 5.
    header->sectionClicked(ControllersModel::Door1Column);
    // Case does not count; empty door columns sort first.
    EXPECT_EQ(column(*w, ControllersModel::Door1Column).mid(5),
              (QStringList{u"Front Entrance"_s, u"Stair A"_s, u"warehouse"_s}));
    header->sectionClicked(ControllersModel::Door1Column);
    EXPECT_EQ(column(*w, ControllersModel::Door1Column).first(), u"warehouse"_s);
    // Another column starts ascending again, although the column before it was last left reversed.
    // Only a second click on the same column turns the order round.
    header->sectionClicked(ControllersModel::NoColumn);
    EXPECT_EQ(column(*w, ControllersModel::NoColumn).first(), u"1"_s);
    header->sectionClicked(ControllersModel::NoColumn);
    EXPECT_EQ(column(*w, ControllersModel::NoColumn).first(), u"8"_s);
    // Slot 0 now stands in the last row, so a selection kept by row number would report another
    // slot.
    EXPECT_EQ(w->selectedSlot(), 0) << "the selection stays on its slot";
}

TEST_F(ControllersUi, ButtonsStandCentredInOneRow)
{
    auto w = makeWindow();
    w->resize(600, 300);
    w->show();
    // The buttons get their places while events are handled, so positions read before this could
    // be stale.
    QApplication::processEvents();
    const int panel = w->ButtonPanel->width();
    // Four buttons of 75 and three gaps of 17, 51 together, are centred in the panel. A panel 600
    // wide would put the first button at 124, the second at 216 and the last at 400.
    EXPECT_EQ(w->UploadFromButton->x(), (panel - 4 * 75 - 51) / 2);
    EXPECT_EQ(w->ReprogramButton->x(), w->UploadFromButton->x() + 75 + 17);
    EXPECT_EQ(w->CloseButton->x(), w->UploadFromButton->x() + 3 * (75 + 17));
    EXPECT_TRUE(w->EditButton->isDefault());
    // Closing the window is what the next two checks depend on: the size and the column widths
    // must be in the shared state afterwards, even when the window is left by reject.
    w->reject();
    EXPECT_EQ(state.ControllersWindow.Width, 600);
    EXPECT_EQ(state.ControllersColumns[0], w->ControllersList->header()->sectionSize(0));
}

TEST_F(ControllersUi, AKeyInTheListHoldsThePopupUntilTheNextMouseRelease)
{
    auto w = makeWindow();
    w->show();
    QApplication::processEvents();
    EXPECT_TRUE(w->popupAllowed());
    QTest::keyClick(w->ControllersList, Qt::Key_Down);
    EXPECT_FALSE(w->popupAllowed());
    // The event is built as a mouse request and sent straight to the viewport, where the list
    // receives its mouse input. It arrives while the key press still holds the popup back, so the
    // menu must stay hidden.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, {5, 5}, w->ControllersList->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w->ControllersList->viewport(), &rightClick);
    EXPECT_FALSE(w->ControllersPopupMenu->isVisible());
    // Any popup hold from the keyboard ends here, with a release of the left button; it need not
    // be the right one.
    QTest::mouseRelease(w->ControllersList->viewport(), Qt::LeftButton, {}, {5, 5});
    EXPECT_TRUE(w->popupAllowed());
    w->reject();
}

TEST_F(ControllersUi, EditorFollowsTheTypeRules)
{
    // Two separate settings together make up the one egress text: the first gives the closed
    // contact and the second the edge, which read as "NC Edge".
    site.Controllers[0].Settings[2] = 0xE5;  // egress normally closed
    site.Controllers[0].Settings[12] = 0xFE; // edge
    TEditControllerForm editor(site, messages, 0);
    EXPECT_EQ(editor.windowTitle(), u"Edit Controller 1"_s);
    EXPECT_EQ(editor.Out[0].Egress->currentText(), u"NC Edge"_s);
    EXPECT_EQ(editor.DefaultCodeMode->count(), 8);
    EXPECT_TRUE(editor.DTAInputtoDoorControl->isEnabled());
    // The index in this list is the controller type itself. Type 3 has no edge choice for egress,
    // so the same settings now read as plain "Normally Closed", and the code mode list shrinks
    // from eight entries to two.
    editor.ControllerType->setCurrentIndex(3); // QDC1 series 2
    EXPECT_EQ(editor.Out[0].Egress->currentText(), u"Normally Closed"_s);
    EXPECT_EQ(editor.DefaultCodeMode->count(), 2);
    // The short list is as wide as the cancel-toggle list but never too
    // narrow for "Momentary" (the cancel-toggle list's items are shorter).
    EXPECT_GE(editor.DefaultCodeMode->width(), editor.DefaultCodeMode->sizeHint().width());
    EXPECT_GE(editor.DefaultCodeMode->width(), editor.MomentaryCodesCancelToggle->sizeHint().width());
    EXPECT_FALSE(editor.DefaultCodeMode->isEnabled());
    EXPECT_FALSE(editor.labelFor(editor.DefaultCodeMode)->isEnabled());
    // Type 3 has one door: the fields of the first output stay usable while those of the second
    // are switched off.
    EXPECT_TRUE(editor.Out[0].DOTLTime->isEnabled());
    EXPECT_FALSE(editor.Out[1].Name->isEnabled());
    EXPECT_FALSE(editor.Out[1].DOTLTime->isEnabled());

    editor.ControllerType->setCurrentIndex(0);
    // With type 0 nothing but the type list may stay usable. A spin box holds a line edit of its
    // own, which is skipped here because it belongs to the spin box and is not a field of the
    // form.
    for (QWidget *w : editor.findChildren<QWidget *>()) {
        if ((qobject_cast<QComboBox *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QSpinBox *>(w)) &&
            w != editor.ControllerType && !qobject_cast<QSpinBox *>(w->parentWidget())) {
            EXPECT_FALSE(w->isEnabled()) << qPrintable(w->objectName());
        }
    }
}

TEST_F(ControllersUi, EditorRefusesInOrderAndFocusesTheField)
{
    // Gives a user the code that the second case enters as management code, so that the clash
    // exists before the editor checks it.
    ASSERT_TRUE(TextToCode(u"24680"_s, site.Users[7].Code));
    TEditControllerForm editor(site, messages, 2);
    editor.show();
    QApplication::setActiveWindow(&editor);
    // Each case has one wrong field and leaves the others valid. "  AB  " is six characters as
    // typed but must be refused, so the length is taken after trimming. The empty management code
    // in the last two cases shows that no code at all is accepted.
    const struct {
        QString code, name1, name2;
        QString message;
        QWidget *focus;
    } cases[] = {
        {u"12"_s, u"Stair A"_s, u"Stair B"_s, u"The Management Code is too short"_s, editor.ManagementCode},
        {u"24680"_s, u"Stair A"_s, u"Stair B"_s, u"The Management Code is the same as a User Code"_s,
         editor.ManagementCode},
        {u""_s, u"  AB  "_s, u"Stair B"_s, u"The name for Output 1 is too short"_s, editor.Out[0].Name},
        {u""_s, u"Stair A"_s, u"B"_s, u"The name for Output 2 is too short"_s, editor.Out[1].Name},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        messages.shown.clear();
        editor.ManagementCode->setText(c.code);
        editor.Out[0].Name->setText(c.name1);
        editor.Out[1].Name->setText(c.name2);
        editor.OKButtonClick();
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].title, u"Error"_s);
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_TRUE(editor.isVisible());
        // The window's own focus widget is asked for, so the check is about which field the editor
        // chose and not about which window is active.
        EXPECT_EQ(editor.focusWidget(), c.focus);
    }
    EXPECT_EQ(editor.Out[0].Name->text(), u"Stair A"_s);
    // The last case left only this name wrong, so correcting it is enough for OK to succeed. The
    // spaces around it must be gone from the field afterwards.
    editor.Out[1].Name->setText(u"  Stair B "_s);
    editor.OKButtonClick();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(editor.Out[1].Name->text(), u"Stair B"_s);
}

TEST_F(ControllersUi, LeavingATimeFieldOutOfRangeReturnsTheFocus)
{
    TEditControllerForm editor(site, messages, 0);
    editor.show();
    QApplication::setActiveWindow(&editor);
    QSpinBox *elc = editor.Out[0].ELCTime;
    elc->setFocus();
    // Selecting everything makes the typed 0 replace the old value; otherwise it would be added to
    // the digits already there.
    elc->selectAll();
    QTest::keyClick(elc, Qt::Key_0);
    EXPECT_EQ(elc->text(), u"0"_s);
    editor.Out[0].DoorInput->setFocus();
    // Events are handled before looking, so the focus return is seen even if it is queued and not
    // immediate. The wrong text stays in the field for the operator to correct, and no message
    // appears.
    QApplication::processEvents();
    EXPECT_TRUE(elc->hasFocus());
    EXPECT_EQ(elc->text(), u"0"_s);
    EXPECT_TRUE(messages.shown.isEmpty());
    // OK does not take it either.
    editor.OKButtonClick();
    EXPECT_TRUE(editor.isVisible());
    // On the way to Cancel it lets go.
    editor.CancelButton->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), editor.CancelButton);
}

TEST_F(ControllersUi, ManagementCodeTakesKeypadCharactersOnly)
{
    TEditControllerForm editor(site, messages, 0);
    editor.show();
    // Emptied first, so that the text below comes from the typed keys alone: of the six, the two
    // letters are dropped.
    editor.ManagementCode->clear();
    editor.ManagementCode->setFocus();
    QTest::keyClicks(editor.ManagementCode, u"1a*#9x"_s);
    EXPECT_EQ(editor.ManagementCode->text(), u"1*#9"_s);
}

TEST_F(ControllersUi, EditSendsWhileOnlineAndSavesInEveryCase)
{
    // The code is the second byte of the command: 22 when the settings go on to the controller, 21
    // when they stop at the logger. Only the first kind brings back a reply to report. Saving
    // happens in every row, even when offline or after a failed send, which adds one error
    // message.
    const struct {
        const char *name;
        bool online;
        bool box;
        test::ScriptedLoggerChannel::Answer answer;
        char code; // 0: nothing sent
        QStringList hooks;
        int errors;
    } cases[] = {
        {"offline", false, true, {}, 0, {u"save"_s, u"send box on"_s}, 0},
        {"online, to the controller", true, true, {true, QByteArray(3, '\0')}, 22,
         {u"report 2"_s, u"save"_s, u"send box on"_s}, 0},
        {"online, logger only", true, false, {true, {}}, 21, {u"save"_s, u"send box off"_s}, 0},
        {"online, the logger fails", true, false, {false, {}}, 21, {u"save"_s, u"send box off"_s}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        state.Online = c.online;
        channel.calls.clear();
        channel.answers = {c.answer};
        messages.shown.clear();
        hooksRun.clear();
        auto w = makeWindow();
        // A new window lists the slots by number, so row 2 is slot 2.
        w->selectRow(2);
        // The runner stands in for showing the editor modally: it fills in the fields, presses OK
        // and hands back the result on which the window then acts.
        w->setEditorRunner([&](TEditControllerForm &editor) {
            EXPECT_EQ(editor.SendSettingsCheckBox->isEnabled(), c.online);
            // Ticked again in each pass, even after one that cleared it, because the fixture's
            // answer never changes.
            EXPECT_TRUE(editor.SendSettingsCheckBox->isChecked());
            editor.SendSettingsCheckBox->setChecked(c.box);
            editor.ControllerType->setCurrentIndex(4); // QDC2 series 2
            editor.Out[1].Name->setText(u"Stair C"_s);
            editor.Out[0].DOTLTime->setValue(1000);
            editor.OKButtonClick();
            return editor.result();
        });
        w->EditButtonClick();
        EXPECT_EQ(site.Controllers[2].Type, 4);
        EXPECT_EQ(site.Controllers[2].Door2Name, u"Stair C"_s);
        // The time is stored high byte first: 1000 is 0x03E8, so 0x03 goes into setting 8 and 0xE8
        // into setting 9.
        EXPECT_EQ(site.Controllers[2].Settings[8], 0x03);
        EXPECT_EQ(site.Controllers[2].Settings[9], 0xE8);
        EXPECT_EQ(w->model()->text(2, ControllersModel::TypeColumn), u"QDC2 series 2"_s);
        EXPECT_EQ(w->model()->text(2, ControllersModel::Door2Column), u"Stair C"_s);
        EXPECT_EQ(channel.calls.size(), c.code ? 1 : 0);
        if (c.code) {
            EXPECT_EQ(channel.calls[0].command.at(1), c.code);
        }
        // The order counts too: the controller's reply is reported before the site data are saved,
        // and the state of the send box is passed on last.
        EXPECT_EQ(hooksRun, c.hooks);
        EXPECT_EQ(messages.shown.size(), c.errors);
        // Puts the old type back so that the next pass changes it again. The name and the time
        // stay as edited.
        site.Controllers[2].Type = 2;
    }
}

TEST_F(ControllersUi, CancelLeavesTheSlotAndSavesNothing)
{
    const ControllerStruct before = site.Controllers[0];
    auto w = makeWindow();
    // The type is changed before the editor is rejected. If the fields wrote straight into the
    // site data, the slot would differ from the copy taken above.
    w->setEditorRunner([](TEditControllerForm &editor) {
        editor.ControllerType->setCurrentIndex(0);
        editor.reject();
        return editor.result();
    });
    w->EditButtonClick();
    EXPECT_EQ(site.Controllers[0], before);
    EXPECT_TRUE(hooksRun.isEmpty());
}

TEST_F(ControllersUi, HandlersOpenTheWindowAndPassTheOnlineState)
{
    QWidget main;
    main.resize(800, 600);
    ControllersHandlers::Hooks hooks;
    ControllersHandlers handlers(state, site, channel, shell, messages, &main, hooks);
    bool reached = false;
    // The script has to be in place before the menu item is called, because that call returns only
    // once the window has closed.
    test::whenModal<TDisplayControllersForm>([&](TDisplayControllersForm &w) {
        EXPECT_EQ(handlers.controllersWindow(), &w);
        EXPECT_FALSE(w.UploadFromButton->isEnabled());
        state.Online = true;
        handlers.SetLoggerOnline(true);
        EXPECT_TRUE(w.UploadFromButton->isEnabled());
        reached = true;
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    handlers.ControllersMenuItemClick();
    EXPECT_TRUE(reached);
    // The handlers must forget the window when it closes; a pointer kept here would be used by the
    // next change of the online state.
    EXPECT_EQ(handlers.controllersWindow(), nullptr);
    handlers.SetLoggerOnline(false); // nothing open: nothing to do
}

} // namespace

namespace {

TEST_F(ControllersUi, UploadAndReprogramFollowTheStateTheWindowIsTold)
{
    // The connection tells the window before it sets AppState::Online: the
    // buttons follow what the window is told, not the state a tick behind.
    auto w = makeWindow();
    w->selectRow(0);
    for (const bool online : {true, false, true}) {
        SCOPED_TRACE(online);
        w->SetLoggerOnline(online);
        EXPECT_EQ(w->UploadFromButton->isEnabled(), online);
        EXPECT_EQ(w->ReprogramButton->isEnabled(), online);
        EXPECT_EQ(w->ReprogramMenuItem->isEnabled(), online);
        // Set only after the checks, so within a pass the state still holds the earlier value: in
        // the second pass it says online while the window has been told offline.
        state.Online = online;
    }
}

TEST_F(ControllersUi, TheWindowOpensAtItsStoredSizeAndKeepsIt)
{
    // Opened as the menu opens it: placed over the main window, then shown.
    QWidget main;
    main.resize(900, 700);
    state.ControllersWindow.Width = 640;
    state.ControllersWindow.Height = 330;
    ControllersHandlers handlers(state, site, channel, shell, messages, &main, {});
    QSize shown;
    test::whenModal<TDisplayControllersForm>([&](TDisplayControllersForm &w) {
        // The size is taken while the window is open. The stored values are checked after it has
        // closed, so neither opening nor closing may alter them.
        shown = w.size();
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    handlers.ControllersMenuItemClick();
    EXPECT_EQ(shown, QSize(640, 330));
    EXPECT_EQ(state.ControllersWindow.Width, 640);
    EXPECT_EQ(state.ControllersWindow.Height, 330);
}

TEST_F(ControllersUi, EnterOnTheSendBoxMovesOnInsteadOfPressingOk)
{
    TEditControllerForm editor(site, messages, 0);
    // The editor is not told about a logger here, so the box is enabled by hand; a disabled box
    // could not take the focus.
    editor.SendSettingsCheckBox->setEnabled(true);
    editor.show();
    QApplication::setActiveWindow(&editor);
    // Qt reports the main Enter key and the one on the keypad as different keys, so both are
    // tried.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(key);
        editor.SendSettingsCheckBox->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(editor.SendSettingsCheckBox, key);
        EXPECT_TRUE(editor.isVisible());
        EXPECT_NE(editor.result(), QDialog::Accepted);
        EXPECT_NE(QApplication::focusWidget(), editor.SendSettingsCheckBox);
    }
}

TEST_F(ControllersUi, TabAndShiftTabWalkEveryControlOfTheEditorBothWays)
{
    TEditControllerForm editor(site, messages, 0); // two doors: every control in use
    editor.SendSettingsCheckBox->setEnabled(true);
    editor.show();
    QApplication::setActiveWindow(&editor);
    ASSERT_EQ(QApplication::focusWidget(), editor.ControllerType);

    const QList<QWidget *> forward = test::focusWalk(editor.ControllerType, true);
    const QList<QWidget *> backward = test::focusWalk(editor.ControllerType, false);
    // The casts give the list one element type, since the controls are of different classes.
    for (QWidget *w : {static_cast<QWidget *>(editor.ManagementCode), static_cast<QWidget *>(editor.Out[0].Name),
                       static_cast<QWidget *>(editor.Out[1].Name), static_cast<QWidget *>(editor.SendSettingsCheckBox),
                       static_cast<QWidget *>(editor.OKButton), static_cast<QWidget *>(editor.CancelButton)})
        EXPECT_TRUE(forward.contains(w)) << qPrintable(w->objectName());
    EXPECT_EQ(test::silentStops(forward), "");
    EXPECT_EQ(backward, QList<QWidget *>(forward.rbegin(), forward.rend())) << "Shift+Tab walks the same controls back";
    // A walk that stopped after a few controls could still mirror itself, so a least length is
    // asked for as well.
    EXPECT_GT(forward.size(), 20);
}

} // namespace
