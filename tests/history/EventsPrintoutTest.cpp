#include "history/EventsPrintout.h"

#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace kvr;

TEST(EventsPrintout, HeaderShowsTheSearchPeriodInTheShortDateFormat)
{
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    const QDateTime from(QDate(2026, 3, 1), QTime(8, 5));
    const QDateTime to(QDate(2026, 3, 2), QTime(17, 30, 59));
    const ListPrintout list = EventsPrintout::build({}, from, to, uk);
    EXPECT_EQ(list.pageHeader(1, 3), QStringLiteral("KVR Events Listing from ") +
                                         uk.toString(QDate(2026, 3, 1), QLocale::ShortFormat) +
                                         QStringLiteral(" 08:05 to ") +
                                         uk.toString(QDate(2026, 3, 2), QLocale::ShortFormat) +
                                         QStringLiteral(" 17:30 - Page 1 of 3"));
    EXPECT_EQ(list.reservedLines, 2);
    EXPECT_FALSE(list.printHeadings);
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
