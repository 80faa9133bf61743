/*
 * Checks how the operators table turns the site's operator list into rows: cell texts, masked
 * names, sorting, persistent indexes and row removal. Each test builds its model on the fixture's
 * state and list, then reads the result back through the model. The number column shows an
 * operator's place in the list, not its row, so the two differ once the table is sorted.
 */
#include "access/OperatorsModel.h"
#include "access/OperatorList.h"
#include "common/AppState.h"

#include <QPersistentModelIndex>

#include <gtest/gtest.h>

using namespace kvr;
using namespace Qt::StringLiterals;

namespace {

struct ModelFixture : ::testing::Test {
    AppState state;
    SiteData site;

    void SetUp() override
    {
        site.Operators = {{QStringLiteral("admin"), QStringLiteral("aaaa"), 1},
                          {QStringLiteral("zed"), QStringLiteral("bbbb"), 3},
                          {QString(), QStringLiteral("cccc"), 3}, // a blank name (data written elsewhere)
                          {QStringLiteral("Bert"), QStringLiteral("dddd"), 2}};
        state.CurrentOperator = &site.Operators.front();
    }

    QStringList column(const OperatorsModel &model, int col)
    {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.text(r, col);
        return out;
    }
};

} // namespace

TEST_F(ModelFixture, RowsInListOrderWithPositions)
{
    OperatorsModel model(state, site);
    EXPECT_EQ(column(model, OperatorsModel::NoColumn), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    EXPECT_EQ(column(model, OperatorsModel::NameColumn),
              (QStringList{u"admin"_s, u"zed"_s, u""_s, u"Bert"_s}));
    EXPECT_EQ(column(model, OperatorsModel::LevelColumn), (QStringList{u"1"_s, u"3"_s, u"3"_s, u"2"_s}));
}

TEST_F(ModelFixture, NamesMaskedForLowerLevels)
{
    // Bert may not see level 1, so admin's name is masked; both level-3 rows and his own stay
    // readable, the blank one as an empty text.
    state.CurrentOperator = &site.Operators.back(); // Bert, level 2
    OperatorsModel model(state, site);
    EXPECT_EQ(column(model, OperatorsModel::NameColumn),
              (QStringList{u"************"_s, u"zed"_s, u""_s, u"Bert"_s}));
}

TEST_F(ModelFixture, SortingKeepsEmptyTextsLastBothWays)
{
    OperatorsModel model(state, site);
    // admin before Bert shows that letter case is ignored: by character code the capital B would
    // come first.
    model.sortBy(OperatorsModel::NameColumn);
    EXPECT_EQ(model.sortOrder(), Qt::AscendingOrder);
    EXPECT_EQ(column(model, OperatorsModel::NameColumn),
              (QStringList{u"admin"_s, u"Bert"_s, u"zed"_s, u""_s}));
    model.sortBy(OperatorsModel::NameColumn);
    EXPECT_EQ(model.sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(column(model, OperatorsModel::NameColumn),
              (QStringList{u"zed"_s, u"Bert"_s, u"admin"_s, u""_s}));

    model.sortBy(OperatorsModel::NoColumn); // another column: ascending again
    EXPECT_EQ(column(model, OperatorsModel::NoColumn), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    model.sortBy(OperatorsModel::NoColumn);
    EXPECT_EQ(column(model, OperatorsModel::NoColumn), (QStringList{u"4"_s, u"3"_s, u"2"_s, u"1"_s}));
}

TEST_F(ModelFixture, SortMovesPersistentIndexesWithTheirOperators)
{
    OperatorsModel model(state, site);
    // Bert starts in row 3 and the sort takes him to row 1. An index left at row 3 would then name
    // the blank operator, and a model reset would make it invalid.
    QPersistentModelIndex bert(model.index(3, 0));
    model.sortBy(OperatorsModel::NameColumn);
    ASSERT_TRUE(bert.isValid());
    EXPECT_EQ(model.operatorAt(bert.row())->Name, QStringLiteral("Bert"));
}

TEST_F(ModelFixture, RemovingARowRenumbersByListPosition)
{
    OperatorsModel model(state, site);
    model.sortBy(OperatorsModel::NameColumn); // admin(1), Bert(4), zed(2), ""(3)
    // List positions count from 1 and rows from 0: position 2 is zed, who sits in row 2 after
    // admin and Bert.
    const int zedRow = model.rowOf(OperatorList::at(site.Operators, 2));
    ASSERT_EQ(zedRow, 2);
    OperatorList::remove(site.Operators, model.operatorAt(zedRow));
    model.removeOperatorRow(zedRow);
    EXPECT_EQ(column(model, OperatorsModel::NameColumn), (QStringList{u"admin"_s, u"Bert"_s, u""_s}));
    // With zed gone the list is admin, blank, Bert, so Bert drops from 4 to 3 and the blank one
    // from 3 to 2, while the sorted row order stays.
    EXPECT_EQ(column(model, OperatorsModel::NoColumn), (QStringList{u"1"_s, u"3"_s, u"2"_s}));
    for (int r = 0; r < model.rowCount(); ++r)
        EXPECT_EQ(model.text(r, 0).toInt(), OperatorList::position(site.Operators, model.operatorAt(r)));
}
