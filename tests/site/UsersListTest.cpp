/*
 * Checks what the users list shows and in which order: the comparisons for codes, texts and slots,
 * the table model that sorts by column, and the text listing made from the model. The comparisons
 * take the direction as an argument, because an empty value has to stay last both ways and so the
 * result can't simply be negated. The model maps rows to slots; cells and listing are read by row,
 * so sorting changes both. The model tests share a site with two controllers and five filled
 * slots.
 */
#include "SiteFixtures.h"

#include "site/DoorColumns.h"
#include "site/UserListing.h"
#include "site/UserOrder.h"
#include "site/UsersModel.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

using test::code;

// Reduces a result to -1, 0 or 1, so that the tables test its sign and not its size: 7 gives 1 -
// 0, and -7 gives 0 - 1.
int sign(int v)
{
    return (v > 0) - (v < 0);
}

// Length decides first, then the first position that differs, with the keys ranked 0 to 9, then *
// and #. By character code, # and * come before the digits, so a plain string comparison would
// give another order.
TEST(UserOrder, CodesByLengthThenKeypadOrderEmptyLast)
{
    // The two expected signs are opposite for codes that differ, but equal when one side is empty.
    struct Case {
        const char16_t *a;
        const char16_t *b;
        int ascending;  // sign of compare(a, b) ascending
        int descending; // and descending
    };
    const Case cases[] = {
        {u"123", u"1234", -1, 1},   // shorter first
        {u"999", u"1000", -1, 1},   // length before value
        {u"129", u"12*", -1, 1},    // * just after 9
        {u"12*", u"12#", -1, 1},    // # just after *
        {u"12#", u"130", -1, 1},    // position counts before rank
        {u"555", u"555", 0, 0},
        {u"", u"123", 1, 1},        // no code last in both directions
        {u"123", u"", -1, -1},
        {u"", u"", 0, 0},
    };
    for (const Case &c : cases) {
        const QString a = QString::fromUtf16(c.a), b = QString::fromUtf16(c.b);
        EXPECT_EQ(sign(UserOrder::compareCodes(a, b, false)), c.ascending) << a.toStdString() << " " << b.toStdString();
        EXPECT_EQ(sign(UserOrder::compareCodes(a, b, true)), c.descending) << a.toStdString() << " " << b.toStdString();
    }
}

// By character code B comes before a, so anna before Bert holds only when case is ignored.
TEST(UserOrder, TextsIgnoreCaseEmptyLast)
{
    struct Case {
        const char16_t *a;
        const char16_t *b;
        int ascending;
        int descending;
    };
    const Case cases[] = {
        {u"anna", u"Bert", -1, 1},
        {u"BERT", u"bert", 0, 0},
        {u"", u"Anna", 1, 1},
        {u"Zed", u"", -1, -1},
        {u"", u"", 0, 0},
        {u"Momentary", u"Toggle", -1, 1},
    };
    for (const Case &c : cases) {
        const QString a = QString::fromUtf16(c.a), b = QString::fromUtf16(c.b);
        EXPECT_EQ(sign(UserOrder::compareTexts(a, b, false)), c.ascending) << a.toStdString();
        EXPECT_EQ(sign(UserOrder::compareTexts(a, b, true)), c.descending) << a.toStdString();
    }
    // A slot number can't be empty, so here the direction just turns the sign.
    EXPECT_LT(UserOrder::compareSlots(3, 700, false), 0);
    EXPECT_GT(UserOrder::compareSlots(3, 700, true), 0);
}

// Each access byte belongs to the controller with the same index. Slot 4 has 0x09 for controller
// 0, which is door 1 mode 1 and door 2 mode 2, and 2 for controller 2, which is door 1 mode 2.
// Slot 12 has a name but no code and slot 15 a code but no name, so the two sorts have different
// empty cells.
class UsersModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SiteDataFile::setDefaults(site);
        site.Controllers[0].Type = 2; // two doors
        site.Controllers[0].Door1Name = u"Front"_s;
        site.Controllers[0].Door2Name = u"Back"_s;
        site.Controllers[2].Type = 5; // one door
        site.Controllers[2].Door1Name = u"Store"_s;
        site.Controllers[2].Door2Name = u"never shown"_s;
        site.Users[4] = {u"dora"_s, code(u"12#"_s), {0x09, 0, 2, 0, 0, 0, 0, 0}, 0};
        site.Users[7] = {u"Carl"_s, code(u"129"_s), {0x01, 0, 0, 0, 0, 0, 0, 0}, 0};
        site.Users[9] = {u"anna"_s, code(u"1234"_s), {0x06, 0, 1, 0, 0, 0, 0, 0}, 0};
        site.Users[12] = {u"Bob"_s, NoCode, {0, 0, 0, 0, 0, 0, 0, 0}, 0};
        site.Users[15] = {QString(), code(u"12*"_s), {}, 0}; // a code but no name
    }
    // Reads the slots behind the first n rows; n must not exceed the row count.
    QList<int> firstSlots(const UsersModel &m, int n)
    {
        QList<int> slots;
        for (int r = 0; r < n; ++r)
            slots.append(m.slotAt(r));
        return slots;
    }
    SiteData site;
};

TEST_F(UsersModelTest, ColumnsRowsAndCells)
{
    UsersModel m(site, QFont());
    ASSERT_EQ(m.rowCount(), UserCount);
    ASSERT_EQ(m.columnCount(), 6);
    const QStringList headers{u"No"_s, u"Name"_s, u"Code"_s, u"Front"_s, u"Back"_s, u"Store"_s};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), headers[c]);
    // columnOf counts among the door columns alone, so 1 is table column 4. A door without a
    // column gives -1: door 2 of a one-door type, or a door of a controller that is not set up.
    EXPECT_EQ(m.doorColumns().columnOf(0, 1), 1);
    EXPECT_EQ(m.doorColumns().columnOf(2, 0), 2);
    EXPECT_EQ(m.doorColumns().columnOf(2, 1), -1);
    EXPECT_EQ(m.doorColumns().columnOf(1, 0), -1);
    // Nothing has been sorted yet, so row 4 is slot 4.
    EXPECT_EQ(m.text(4, 0), u"004"_s);
    EXPECT_EQ(m.text(4, 1), u"dora"_s);
    EXPECT_EQ(m.text(4, 2), u"12#"_s);
    EXPECT_EQ(m.text(4, 3), u"Momentary"_s); // 0x09: door 1 mode 1, door 2 mode 2
    EXPECT_EQ(m.text(4, 4), u"Toggle"_s);
    EXPECT_EQ(m.text(4, 5), u"Toggle"_s);
    EXPECT_EQ(m.text(12, 3), QString()); // disabled shows empty

    // No controllers: only the three fixed columns.
    SiteData bare;
    SiteDataFile::setDefaults(bare);
    EXPECT_EQ(UsersModel(bare, QFont()).columnCount(), 3);
}

TEST_F(UsersModelTest, SortingKeepsEmptyCellsLastBothWays)
{
    UsersModel m(site, QFont());
    m.sortBy(UsersModel::CodeColumn);
    // The codes in this order are 129, 12*, 12# and 1234.
    EXPECT_EQ(firstSlots(m, 4), (QList<int>{7, 15, 4, 9}));
    m.sortBy(UsersModel::CodeColumn); // same header again: descending
    EXPECT_TRUE(m.descending());
    // The four filled codes turn round, but the slots without a code stay behind them instead of
    // moving to the top.
    EXPECT_EQ(firstSlots(m, 4), (QList<int>{9, 4, 15, 7}));
    EXPECT_TRUE(m.text(UserCount - 1, UsersModel::CodeColumn).isEmpty());

    m.sortBy(UsersModel::NameColumn); // another column: ascending
    EXPECT_FALSE(m.descending());
    // These are anna, Bob, Carl and dora; slot 15 has no name and falls in with the empty rows.
    EXPECT_EQ(firstSlots(m, 4), (QList<int>{9, 12, 7, 4}));
    m.sortBy(UsersModel::NameColumn);
    EXPECT_EQ(firstSlots(m, 4), (QList<int>{4, 7, 12, 9}));

    m.sortBy(UsersModel::FirstDoorColumn + 1); // "Back": Toggle, Momentary
    // Slot 7 has mode 0 for this door and so an empty cell, which leaves only slots 9 and 4 with
    // text.
    EXPECT_EQ(firstSlots(m, 2), (QList<int>{9, 4}));

    // After a change, F5 sorts again with the same state.
    site.Users[12].Code = code(u"111"_s);
    m.refreshSlot(12);
    // The last sort was on a door column, so this one starts ascending. Slot 12 was among the
    // empty codes before; now 111 comes ahead of 129.
    m.sortBy(UsersModel::CodeColumn);
    EXPECT_EQ(m.slotAt(0), 12);
    EXPECT_EQ(m.rowOfSlot(12), 0);
    m.sortBy(UsersModel::NoColumn);
    EXPECT_EQ(firstSlots(m, 3), (QList<int>{0, 1, 2}));
    m.sortBy(UsersModel::NoColumn);
    EXPECT_EQ(m.slotAt(0), 799);
}

// Cells are padded to their column's width and followed by a space and a tab, except the last. A
// door column is as wide as its name but at least 9, the length of Momentary: Back entrance door
// makes it 18, Store stays at 9.
TEST_F(UsersModelTest, TextListingBytes)
{
    site.Controllers[0].Door2Name = u"Back entrance door"_s; // longer than 9
    UsersModel m(site, QFont());
    const QByteArray listing = UserListing::build(m);
    const QList<QByteArray> lines = listing.split('\n');
    // Header, empty line and 800 rows. The last row ends in a line feed too, so split adds one
    // empty piece at the end.
    ASSERT_EQ(lines.size(), 2 + UserCount + 1);
    const QByteArray name32 = QByteArray("Name").leftJustified(32, ' ');
    EXPECT_EQ(lines[0], "No. \t" + name32 + " \tCode      \tFront     \tBack entrance door \tStore    \r");
    // This line is a bare line feed, while the header and the rows end in carriage return and line
    // feed.
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2 + 4], "004 \t" + QByteArray("dora").leftJustified(32, ' ') +
                                " \t12#       \tMomentary \tToggle             \tToggle   \r");
    // An empty slot still gets its number, and each of its columns as spaces.
    EXPECT_EQ(lines[2], "000 \t" + QByteArray(32, ' ') + " \t" + QByteArray(9, ' ') + " \t" +
                            QByteArray(9, ' ') + " \t" + QByteArray(18, ' ') + " \t" + QByteArray(9, ' ') + "\r");
    EXPECT_TRUE(listing.startsWith("No. \tName"));
    EXPECT_TRUE(listing.endsWith("\r\n"));

    // The listing follows the window's order.
    m.sortBy(UsersModel::NameColumn);
    EXPECT_TRUE(UserListing::build(m).split('\n')[2].startsWith("009 \tanna"));
}

} // namespace
} // namespace kvr
