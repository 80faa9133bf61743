/*
 * Checks how EventsPrintout turns found events into a ListPrintout: the page header with the
 * period, the five columns and the rows. The rows can be handed over as finished texts, taken with
 * rowsOf(), or left in the model and fetched while printing. Both ways must give the same list.
 */
#include "history/EventsPrintout.h"

#include <QFontMetrics>
#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace kvr;

TEST(EventsPrintout, HeaderShowsTheSearchPeriodInTheShortDateFormat)
{
    // The locale is passed in, so the expected dates do not depend on the settings of the machine.
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    const QDateTime from(QDate(2026, 3, 1), QTime(8, 5));
    // The 59 seconds must not show: the header gives the end as 17:30.
    const QDateTime to(QDate(2026, 3, 2), QTime(17, 30, 59));
    const ListPrintout list = EventsPrintout::build({}, from, to, uk);
    EXPECT_EQ(list.pageHeader(1, 3), QStringLiteral("KVR Events Listing from ") +
                                         uk.toString(QDate(2026, 3, 1), QLocale::ShortFormat) +
                                         QStringLiteral(" 08:05 to ") +
                                         uk.toString(QDate(2026, 3, 2), QLocale::ShortFormat) +
                                         QStringLiteral(" 17:30 - Page 1 of 3"));
    EXPECT_EQ(list.reservedLines, 2);
    EXPECT_FALSE(list.printHeadings);
    // The columns are there even though the list was built without rows.
    EXPECT_EQ(list.columns.size(), 5);
}

TEST(EventsPrintout, RowsAreTheFiveVisibleTextsInModelOrder)
{
    QStandardItemModel model(2, 5);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c)
            model.setItem(r, c, new QStandardItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
    const QList<QStringList> rows = EventsPrintout::rowsOf(model);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].join(u','), QStringLiteral("r1c0,r1c1,r1c2,r1c3,r1c4"));
}

TEST(EventsPrintout, RowsMadeWhilePrintingAreTheRowsOfTheModel)
{
    // Printed from the model, the rows are made page by page; the list and
    // its columns must be those of the rows taken all at once.
    QStandardItemModel model(4, 6);
    const QStringList texts{QStringLiteral("01/02/2024 10:00:00"), QStringLiteral("Anna"),
                            QStringLiteral("WWWWWWWW"), QStringLiteral("3"), QStringLiteral("Front Door")};
    // Odd rows hold each text twice, so the widest texts first come in row 1, and columns measured
    // from row 0 alone would be too narrow. The sixth column must not be printed.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c)
            model.setItem(r, c,
                          new QStandardItem(c < 5 ? texts[c].repeated(r % 2 + 1) : QStringLiteral("hidden")));
    const QDateTime from(QDate(2026, 3, 1), QTime(8, 5));
    const QDateTime to(QDate(2026, 3, 2), QTime(17, 30));
    // The streamed list keeps no rows of its own, so the model must live as long as rowAt() is
    // used.
    const ListPrintout streamed = EventsPrintout::build(model, from, to);
    const ListPrintout held = EventsPrintout::build(EventsPrintout::rowsOf(model), from, to);
    ASSERT_EQ(streamed.rowCount(), 4);
    EXPECT_TRUE(streamed.rows.isEmpty()) << "no second copy of the rows";
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(streamed.rowAt(r), held.rowAt(r)) << r;
    EXPECT_EQ(streamed.rowAt(3).size(), 5);
    // Font metrics need a running QGuiApplication.
    const QFontMetrics metrics{QFont(QStringLiteral("Courier New"), 10)};
    EXPECT_EQ(streamed.columnPositions(metrics, 30), held.columnPositions(metrics, 30));
    EXPECT_EQ(streamed.title, held.title);
}
