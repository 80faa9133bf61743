/*
 * Drives the operators window on an in-memory site of five operators, with message boxes answered
 * from a script and saving replaced by a counter. Each test builds the window from the fixture's
 * state, acts on it through its handlers, header signals or events, and reads the outcome from the
 * model, the buttons and site.Operators. The window works on the fixture's own objects, so state
 * and site must be filled before it is built and outlive it. View rows and list positions part
 * ways once the list is sorted, so tests look rows up by the shown name and operators by position
 * or name.
 */
#include "access/ui/TDisplayOperatorsForm.h"
#include "access/OperatorList.h"
#include "access/OperatorsModel.h"

#include "support/FakeMessageService.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace kvr;
using namespace Qt::StringLiterals;

namespace {

struct OperatorsWindowFixture : ::testing::Test {
    AppState state;
    SiteData site;
    test::FakeMessageService messages;
    int saves = 0;

    void SetUp() override
    {
        // Level 1 is the highest. The mixed case and unsorted order matter: they let the tests
        // tell a sort that ignores case from one that doesn't, and a view row from a list
        // position.
        site.Operators = {{u"admin"_s, u"aaaa"_s, 1},
                          {u"zed"_s, u"bbbb"_s, 3},
                          {u"Bert"_s, u"cccc"_s, 2},
                          {u"anna"_s, u"dddd"_s, 3},
                          {u"Boss"_s, u"eeee"_s, 1}};
        state.CurrentOperator = op(1);
    }
    // Positions count from 1, so op(2) is zed. They shift on a delete: with Bert gone, op(3) is
    // anna.
    Operator *op(int position) { return OperatorList::at(site.Operators, position); }
    Operator *named(const QString &name)
    {
        for (Operator &o : site.Operators)
            if (o.Name == name)
                return &o;
        // Null means the operator is gone, which the delete test relies on.
        return nullptr;
    }
    std::unique_ptr<TDisplayOperatorsForm> makeWindow()
    {
        return std::make_unique<TDisplayOperatorsForm>(state, site, messages, [this] { ++saves; });
    }
    // Reads the texts in view order, so the result reflects both the current sort and any masking.
    static QStringList column(const TDisplayOperatorsForm &w, int col)
    {
        QStringList out;
        for (int r = 0; r < w.model()->rowCount(); ++r)
            out << w.model()->text(r, col);
        return out;
    }
    static void selectName(TDisplayOperatorsForm &w, const QString &name)
    {
        // The name must be on display exactly as given; a masked or absent one makes indexOf
        // return -1 instead of a row.
        w.selectRow(int(column(w, OperatorsModel::NameColumn).indexOf(name)));
    }
};

} // namespace

TEST_F(OperatorsWindowFixture, OpensSortedByNumberWithFirstRowSelected)
{
    auto w = makeWindow();
    EXPECT_EQ(w->windowTitle(), u"Operators"_s);
    EXPECT_EQ(column(*w, OperatorsModel::NoColumn), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
    EXPECT_EQ(w->selectedOperator(), op(1));
    // admin on himself: edit yes, delete never
    EXPECT_TRUE(w->EditButton->isEnabled());
    EXPECT_FALSE(w->DeleteButton->isEnabled());
    EXPECT_FALSE(w->DeleteMenuItem->isEnabled());
}

TEST_F(OperatorsWindowFixture, DeleteAfterSortingRemovesTheRowsOperatorAndRenumbers)
{
    auto w = makeWindow();
    // Emitting the header's signal takes the place of a mouse click, so the window needn't be
    // shown. A second click on the same column reverses the order.
    w->OperatorsList->header()->sectionClicked(OperatorsModel::NameColumn); // ascending
    w->OperatorsList->header()->sectionClicked(OperatorsModel::NameColumn); // descending
    // The sort ignores case. By character code, capitals come before small letters, and Boss and
    // Bert would end up below admin here.
    ASSERT_EQ(column(*w, OperatorsModel::NameColumn),
              (QStringList{u"zed"_s, u"Boss"_s, u"Bert"_s, u"anna"_s, u"admin"_s}));

    selectName(*w, u"Bert"_s);
    ASSERT_TRUE(w->DeleteButton->isEnabled());
    // The question is asked inside DeleteButtonClick(), so its answer has to be queued beforehand.
    messages.answers = {MsgYes};
    w->DeleteButtonClick();

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].title, u"Confirm Delete"_s);
    EXPECT_EQ(messages.shown[0].text, u"Are you sure you want to delete operator 'Bert'?"_s);
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Question);
    EXPECT_EQ(messages.shown[0].defaultButton, MsgNo);
    EXPECT_EQ(named(u"Bert"_s), nullptr);
    EXPECT_EQ(site.Operators.size(), 4u);
    EXPECT_EQ(saves, 1);
    // The sort by name outlives the deletion; the rows don't fall back to number order.
    EXPECT_EQ(column(*w, OperatorsModel::NameColumn),
              (QStringList{u"zed"_s, u"Boss"_s, u"anna"_s, u"admin"_s}));
    // anna and Boss moved up one place in the list, and their numbers with it.
    EXPECT_EQ(column(*w, OperatorsModel::NoColumn), (QStringList{u"2"_s, u"4"_s, u"3"_s, u"1"_s}));
}

TEST_F(OperatorsWindowFixture, DeleteAnsweredNoChangesNothing)
{
    auto w = makeWindow();
    selectName(*w, u"zed"_s);
    messages.answers = {MsgNo};
    w->DeleteButtonClick();
    EXPECT_EQ(site.Operators.size(), 5u);
    EXPECT_EQ(w->model()->rowCount(), 5);
    EXPECT_EQ(saves, 0);
}

TEST_F(OperatorsWindowFixture, EditAfterSortingEditsTheRowsOperator)
{
    auto w = makeWindow();
    w->OperatorsList->header()->sectionClicked(OperatorsModel::NameColumn);
    // Sorted by name, zed stands in row 4 but is second in the list. Taking the row for a list
    // index would edit Boss instead.
    selectName(*w, u"zed"_s);
    Operator *edited = nullptr;
    QString caption;
    // The runner takes the place of the editor dialog: it gets the caption, finds the operator in
    // state.EditedOperator, changes it in place, and returns true for OK or false for cancel.
    w->setEditorRunner([&](const QString &c) {
        edited = state.EditedOperator;
        caption = c;
        edited->Name = u"Zelda"_s;
        edited->Level = 2;
        return true;
    });
    w->EditButtonClick();
    EXPECT_EQ(edited, op(2));
    EXPECT_EQ(caption, u"Edit Operator Code"_s); // a level-3 operator
    // Looked up by operator, because a new name can move the row while the list is sorted by name.
    const int row = w->model()->rowOf(op(2));
    EXPECT_EQ(w->model()->text(row, OperatorsModel::NameColumn), u"Zelda"_s);
    EXPECT_EQ(w->model()->text(row, OperatorsModel::LevelColumn), u"2"_s);
    EXPECT_EQ(saves, 1);

    // Bert is level 2, so the plain caption is expected this time.
    selectName(*w, u"Bert"_s);
    w->setEditorRunner([&](const QString &c) {
        caption = c;
        return false;
    });
    w->EditButtonClick();
    EXPECT_EQ(caption, u"Edit Operator"_s);
    EXPECT_EQ(saves, 1); // cancelled: nothing stored
}

TEST_F(OperatorsWindowFixture, NewAppendsOnOkAndDiscardsOnCancel)
{
    auto w = makeWindow();
    w->setEditorRunner([&](const QString &caption) {
        EXPECT_EQ(caption, u"Edit Operator"_s);
        // The new operator is already in the list while the editor is open, so a cancel has to
        // take it out again and clear EditedOperator.
        EXPECT_EQ(state.EditedOperator, &site.Operators.back());
        // A new operator starts at level 3 as well, but its caption is the plain one, unlike that
        // of an existing level-3 operator.
        EXPECT_EQ(state.EditedOperator->Level, 3);
        return false;
    });
    w->NewButtonClick();
    EXPECT_EQ(site.Operators.size(), 5u);
    EXPECT_EQ(state.EditedOperator, nullptr);
    EXPECT_EQ(saves, 0);

    w->setEditorRunner([&](const QString &) {
        state.EditedOperator->Name = u"Carl"_s;
        state.EditedOperator->Password = u"pppp"_s;
        return true;
    });
    w->NewButtonClick();
    ASSERT_EQ(site.Operators.size(), 6u);
    EXPECT_EQ(site.Operators.back().Name, u"Carl"_s);
    EXPECT_EQ(w->model()->text(5, OperatorsModel::NoColumn), u"6"_s);
    EXPECT_EQ(w->model()->text(5, OperatorsModel::NameColumn), u"Carl"_s);
    EXPECT_EQ(saves, 1);
}

TEST_F(OperatorsWindowFixture, LevelTwoSeesMasksAndCannotTouchHigherLevels)
{
    state.CurrentOperator = named(u"Bert"_s);
    auto w = makeWindow();
    // admin and Boss are level 1, above Bert, so their names are masked. The mask has the same
    // length for both and doesn't give away the length of the name.
    EXPECT_EQ(column(*w, OperatorsModel::NameColumn),
              (QStringList{u"************"_s, u"zed"_s, u"Bert"_s, u"anna"_s, u"************"_s}));
    struct Case {
        int row;
        bool edit;
        bool del;
    };
    // Rows are in list order: 0 and 4 are the masked level-1 operators, 1 and 3 are level 3, and 2
    // is Bert himself, who may edit but not delete himself.
    const Case cases[] = {
        {0, false, false}, {1, true, true}, {2, true, false}, {3, true, true}, {4, false, false}};
    for (const Case &c : cases) {
        w->selectRow(c.row);
        EXPECT_EQ(w->EditButton->isEnabled(), c.edit) << c.row;
        EXPECT_EQ(w->EditMenuItem->isEnabled(), c.edit) << c.row;
        EXPECT_EQ(w->DeleteButton->isEnabled(), c.del) << c.row;
        EXPECT_EQ(w->DeleteMenuItem->isEnabled(), c.del) << c.row;
    }
    // Neither the Delete key nor a direct call reaches a masked operator.
    w->selectRow(0);
    w->OperatorsList->setFocus();
    QTest::keyClick(w->OperatorsList, Qt::Key_Delete);
    w->DeleteButtonClick();
    // Not even the question appears, so the refusal comes before the message box.
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(site.Operators.size(), 5u);
}

TEST_F(OperatorsWindowFixture, NoSelectionDisablesEditAndDelete)
{
    auto w = makeWindow();
    // This leaves the current index where it was, so the buttons must follow the selection and not
    // the current row.
    w->OperatorsList->selectionModel()->clearSelection();
    EXPECT_FALSE(w->EditButton->isEnabled());
    EXPECT_FALSE(w->DeleteButton->isEnabled());
    EXPECT_FALSE(w->EditMenuItem->isEnabled());
}

TEST_F(OperatorsWindowFixture, ButtonsStandInOneRowOrTwoPairs)
{
    auto w = makeWindow();
    w->show();
    w->resize(375, 300);
    QApplication::processEvents();
    ASSERT_EQ(w->ButtonPanel->width(), 375);
    // The second row stands 40 below the first, at 48 instead of 8, and the panel grows by the
    // same 40, from 41 to 81.
    EXPECT_EQ(w->ButtonPanel->height(), 81);
    EXPECT_EQ(w->DeleteButton->x(), w->NewButton->x());
    EXPECT_EQ(w->DeleteButton->y(), 48);
    EXPECT_EQ(w->CloseButton->x(), w->EditButton->x());

    w->resize(500, 300);
    QApplication::processEvents();
    EXPECT_EQ(w->ButtonPanel->height(), 41);
    EXPECT_EQ(w->CloseButton->y(), 8);
    // Four buttons 94 apart take 357 in all and are centred: at 500 wide the first starts at 71
    // and the last at 71 + 282 = 353.
    EXPECT_EQ(w->NewButton->x(), (500 - 357) / 2);
    EXPECT_EQ(w->CloseButton->x(), (500 - 357) / 2 + 3 * 94);
}

TEST_F(OperatorsWindowFixture, GeometryIsRestoredAndStoredBack)
{
    state.OperatorsWindow = {420, 330};
    state.OperatorsColumns = {33, 0, 61};
    auto w = makeWindow();
    EXPECT_EQ(w->width(), 420);
    EXPECT_EQ(w->OperatorsList->header()->sectionSize(0), 33);
    EXPECT_EQ(w->OperatorsList->header()->sectionSize(2), 61);
    w->OperatorsList->header()->resizeSection(1, 150);
    w->resize(400, 310);
    // Sizes are stored even when the window is closed by reject().
    w->reject();
    EXPECT_EQ(state.OperatorsWindow.Width, 400);
    EXPECT_EQ(state.OperatorsWindow.Height, 310);
    EXPECT_EQ(state.OperatorsColumns[1], 150);
    EXPECT_EQ(state.OperatorsColumns[0], 33);
}

TEST_F(OperatorsWindowFixture, PopupMenuOnlyWithASelectedRow)
{
    auto w = makeWindow();
    w->show();
    QApplication::processEvents();
    QWidget *viewport = w->OperatorsList->viewport();

    // Context-menu key: right-aligned at the row's end, halfway down the row.
    w->selectRow(1);
    // The event's own position is the corner of the view; for the keyboard the menu must go by the
    // selected row instead.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), viewport->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(w->OperatorsList, &key);
    ASSERT_TRUE(w->OperatorPopupMenu->isVisible());
    const QRect row = w->OperatorsList->visualRect(w->model()->index(1, OperatorsModel::LevelColumn));
    // A row that reaches past the view is cut off at the view's edge, so the menu stays next to
    // what is visible.
    const int rowRight = std::min(row.right(), viewport->width());
    EXPECT_EQ(w->OperatorPopupMenu->geometry().left() + w->OperatorPopupMenu->sizeHint().width(),
              viewport->mapToGlobal(QPoint(rowRight, 0)).x());
    EXPECT_TRUE(w->DeleteMenuItem->isEnabled()); // zed, level 3
    // Hidden again so that the last check can't see this menu still open.
    w->OperatorPopupMenu->hide();

    w->OperatorsList->selectionModel()->clearSelection();
    // No mouse press precedes this event, so nothing selects the row under the pointer first.
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(viewport, &mouse);
    EXPECT_FALSE(w->OperatorPopupMenu->isVisible());
}
