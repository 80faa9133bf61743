/*
 * Prints a small table through EventsPrinting and ListPrinting into a PDF and reads the text back
 * from it. The print dialog is driven by the runDialog callback, which notes the caption and the
 * options and then presses Print. After that the test checks the document name, the header and the
 * place of the rows on the page.
 */
#include "history/ui/EventsPrinting.h"

#include "common/AppSettings.h"
#include "common/AppState.h"
#include "common/IniFile.h"
#include "printing/ui/ListPrinting.h"
#include "printing/ui/TPrintListForm.h"

#include "FakeMessageService.h"
#include "PdfPrintTarget.h"

#include <QCheckBox>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kvr;

TEST(EventsPrinting, TheWindowRowsUnderTheSearchPeriod)
{
    // The page can be checked just with this tool, so without it the test is skipped rather than
    // failed.
    if (!test::havePdfToText())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QStandardItemModel rows(3, 5);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 5; ++c)
            rows.setItem(r, c, new QStandardItem(QStringLiteral("R%1C%2").arg(r).arg(c)));
    // Declared before the settings and the printer, so the folder is removed after they are gone.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    AppState state;
    IniFile ini(dir.filePath(QStringLiteral("KVR.INI")));
    AppSettings settings(ini, state);
    test::FakeMessageService messages;
    test::PdfPrintTarget printer(dir.filePath(QStringLiteral("out.pdf")), QMarginsF(4, 4, 4, 4));
    ListPrinting printing(state, settings, messages, printer);
    QString caption;
    // Starts as true, so the check below also fails if the dialog never ran.
    bool userOptionsShown = true;
    printing.runDialog = [&](TPrintListForm &d) {
        caption = d.windowTitle();
        userOptionsShown = !d.PrintUserCodesCheckBox->isHidden() || !d.PrintBlankUsersCheckBox->isHidden();
        d.PrintButtonClick();
        // Pressing Print must close the dialog as accepted, and this result tells the printing to
        // go on.
        return d.result() == QDialog::Accepted;
    };
    const QDateTime from(QDate(2026, 3, 1), QTime(8, 5));
    const QDateTime to(QDate(2026, 3, 2), QTime(17, 30));
    ASSERT_TRUE(EventsPrinting::print(printing, nullptr, rows, from, to));
    EXPECT_EQ(caption, QStringLiteral("Print Events"));
    EXPECT_FALSE(userOptionsShown);
    EXPECT_EQ(printer.lastDocName, QStringLiteral("KVR Events"));
    const QStringList pages = test::pdfPages(printer.path(), true);
    ASSERT_EQ(pages.size(), 1);
    // The dates are left out of the check, as their form depends on the locale.
    EXPECT_TRUE(pages[0].contains(QStringLiteral(" 08:05 to ")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral(" 17:30 - Page 1 of 1")));
    // Rows in window order, the five columns left to right on one line.
    const qsizetype r0 = pages[0].indexOf(QStringLiteral("R0C0"));
    const qsizetype r2 = pages[0].indexOf(QStringLiteral("R2C0"));
    ASSERT_GE(r0, 0);
    EXPECT_GT(r2, r0);
    const QString line = pages[0].mid(r0, pages[0].indexOf(u'\n', r0) - r0);
    // One or more spaces between the cells show that the columns stand apart on the same line, in
    // order.
    EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("R0C0 +R0C1 +R0C2 +R0C3 +R0C4"))))
        << line.toStdString();
}
