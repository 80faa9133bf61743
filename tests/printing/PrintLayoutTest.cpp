/*
 * Tests how a list is laid out and printed, from bare arithmetic up to finished PDF files. The
 * PageLayout cases turn paper, margins and line height into dots, rows and pages for a made-up
 * printer, and the column case derives x positions from text widths. The PrintToPdf cases render a
 * ListPrintout into a PDF and read the text back with pdftotext. They take the rows per page from
 * the same layout call that printing depends on, so they do not rely on exact font metrics.
 */
#include "printing/ListPrintout.h"
#include "printing/PageLayout.h"

#include "PdfPrintTarget.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kvr;

namespace {

// A4 at 300 dots per inch with a printer that reaches everything but a
// 4 mm strip on each side (47 dots).
PrinterGeometry a4Printer()
{
    PrinterGeometry g;
    g.dpiX = g.dpiY = 300;
    g.paperWidth = 2480;
    g.paperHeight = 3508;
    g.offsetX = g.offsetY = 47;
    // The strip is taken off both sides: 2480 - 94 = 2386 dots across and, below, 3508 - 94 = 3414
    // dots down.
    g.printableWidth = 2480 - 2 * 47;
    g.printableHeight = 3508 - 2 * 47;
    return g;
}

QList<QStringList> numberedRows(int count)
{
    QList<QStringList> rows;
    // Numbers start at 1 and are padded to three digits, so up to 999 no row label is the
    // beginning of another.
    for (int i = 1; i <= count; ++i)
        rows.append({QStringLiteral("Row%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("text")});
    return rows;
}

} // namespace

TEST(PageLayout, MarginsInDotsOriginAndRowsPerPage)
{
    // 10 mm at 300 dpi is 118.11 dots, cut to 118; usable 3508 - 236 = 3272;
    // lines of 62 dots: 52 lines, 2 for the header, 50 rows.
    const PageLayout page(a4Printer(), PrintMargins{10, 10, 10, 10}, 62, 2);
    EXPECT_EQ(page.leftDots(), 118);
    EXPECT_EQ(page.bottomDots(), 118);
    EXPECT_EQ(page.usableHeight(), 3272);
    // Margins are measured from the sheet's edge but drawing starts at the printable area's
    // corner, so the unreachable strip is subtracted: 118 - 47 = 71.
    EXPECT_EQ(page.x0(), 118 - 47);
    EXPECT_EQ(page.y0(), 118 - 47);
    EXPECT_EQ(page.rowsPerPage(), 50);
    EXPECT_EQ(page.rowY(0), page.y0() + 2 * 62); // the first row under header and blank line
    EXPECT_EQ(page.lineY(0), page.y0());

    struct Case {
        int rows;
        int pages;
    };
    // Page counts round up: 50 rows fill one page and the 51st opens another. No rows means no
    // pages here, although rendering an empty list still prints one page with its header.
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{50, 1}, Case{51, 2}, Case{100, 2}, Case{101, 3}})
        EXPECT_EQ(page.pageCount(c.rows), c.pages) << c.rows << " rows";

    // The users list keeps four lines: the same page holds 48 of its rows.
    EXPECT_EQ(PageLayout(a4Printer(), PrintMargins{10, 10, 10, 10}, 62, 4).rowsPerPage(), 48);
}

TEST(PageLayout, DotsFromMillimetresAreCutNotRounded)
{
    struct Case {
        int mm, dpi, dots;
    };
    // 10 mm at 600 dpi is 236.2 dots and 7 mm at 96 dpi is 26.46, cut to 236 and 26. 25 mm at 254
    // dpi is exactly 250, so a calculation that ends just below the whole number would show up as
    // 249.
    for (const Case c : {Case{0, 300, 0}, Case{1, 300, 11}, Case{10, 600, 236}, Case{25, 254, 250},
                         Case{99, 1200, 4677}, Case{7, 96, 26}})
        EXPECT_EQ(PageLayout::dotsFromMm(c.mm, c.dpi), c.dots) << c.mm << " mm at " << c.dpi;
}

TEST(PageLayout, MarginsOutsideThePrinter)
{
    // The printer cannot reach a 4 mm (47 dot) border; 4 mm is 47.2 dots.
    struct Case {
        const char *what;
        PrintMargins mm;
        bool outside;
    };
    // The margins are given as left, right, top, bottom. A first margin equal to the strip passes,
    // since 47 is not less than 47, while 3 mm is 35 dots and fails. In the two sum cases the left
    // or top margin is fine by itself (47), so only the total, 47 + 23 = 70 against 94, can put
    // them outside.
    const Case cases[] = {
        {"all 10 mm", {10, 10, 10, 10}, false},
        {"all 4 mm, just inside", {4, 4, 4, 4}, false},
        {"left 3 mm: before the printable area", {3, 10, 10, 10}, true},
        {"top 3 mm", {10, 10, 3, 10}, true},
        // left + right 6 mm = 70 dots < the 94 dots the printer cannot print across
        {"left + right too small", {4, 2, 10, 10}, true},
        {"top + bottom too small", {10, 10, 4, 2}, true},
        {"left 0", {0, 10, 10, 10}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PageLayout(a4Printer(), c.mm, 62, 2).marginsOutsidePrinter(), c.outside) << c.what;
}

TEST(PageLayout, NoRoomForARow)
{
    // Margins of 99 mm at top and bottom leave 99 mm; a line of 1800 dots does not fit twice.
    const PageLayout huge(a4Printer(), PrintMargins{10, 10, 99, 99}, 1800, 2);
    EXPECT_FALSE(huge.fitsARow());
    EXPECT_EQ(huge.pageCount(10), 0);
    // A sheet shorter than its margins must not come out as room.
    PrinterGeometry tiny = a4Printer();
    // 1000 - 2338 is negative, and the row count must not turn that into a large positive number.
    tiny.paperHeight = 1000;
    EXPECT_FALSE(PageLayout(tiny, PrintMargins{10, 10, 99, 99}, 10, 2).fitsARow());
    // A line height of 0 cannot be divided into the page; it has to count as no room.
    EXPECT_FALSE(PageLayout(a4Printer(), PrintMargins{}, 0, 2).fitsARow());
}

TEST(PrintColumns, EachColumnStartsAfterTheWidestTextOfTheOneBefore)
{
    ListPrintout list;
    list.columns = {PrintColumn{}, PrintColumn{}, PrintColumn{}};
    // The second row is one cell short, which the width calculation has to accept.
    list.rows = {{QStringLiteral("a"), QStringLiteral("bbbbbbbbbbbbbbbbbbbb"), QStringLiteral("c")},
                 {QStringLiteral("aaaaa"), QStringLiteral("b")}};
    const QFont font(QStringLiteral("DejaVu Sans Mono"), 10);
    const QFontMetrics m(font);
    const int gap = m.horizontalAdvance(QStringLiteral("  "));
    // A column starts at the previous start plus the widest text there plus the width of two
    // spaces; the first starts at the x passed in.
    const QList<int> x = list.columnPositions(m, 100);
    ASSERT_EQ(x.size(), 3);
    EXPECT_EQ(x[0], 100);
    EXPECT_EQ(x[1], 100 + m.horizontalAdvance(QStringLiteral("aaaaa")) + gap);
    EXPECT_EQ(x[2], x[1] + m.horizontalAdvance(QStringLiteral("bbbbbbbbbbbbbbbbbbbb")) + gap);

    // The users list's rules: a sample width, a heading that counts, cells that do not.
    list.columns = {PrintColumn{QStringLiteral("No"), QStringLiteral("000"), false, false},
                    PrintColumn{QStringLiteral("A very long heading"), {}, true, false}, PrintColumn{}};
    const QList<int> y = list.columnPositions(m, 0);
    EXPECT_EQ(y[1], m.horizontalAdvance(QStringLiteral("000")) + gap);
    EXPECT_EQ(y[2], y[1] + m.horizontalAdvance(QStringLiteral("A very long heading")) + gap);
}

// Gives each test its own temporary directory, removed along with the fixture. A skip or a failed
// assertion in SetUp() keeps the test body from running, so the tests can take pdftotext and a
// usable directory for granted.
class PrintToPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::havePdfToText())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        ASSERT_TRUE(m_dir.isValid());
    }
    QString pdf(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

TEST_F(PrintToPdf, PagesCarryTheirHeaderAndTheRowsContinue)
{
    test::PdfPrintTarget printer(pdf("list.pdf"));
    ListPrintout list;
    list.title = QStringLiteral("KVR Events Listing from A to B");
    list.columns = {PrintColumn{}, PrintColumn{}};
    const QFont font(QStringLiteral("DejaVu Sans Mono"), 10);
    const PrintMargins margins{10, 10, 10, 10};
    // Measured on the device that will be printed to, with the same margins and font, so the
    // number holds for the real output.
    const int perPage = list.layout(printer.device(), margins, font).rowsPerPage();
    ASSERT_GT(perPage, 10);
    // Two full pages and one row over: the smallest list that shows a full middle page and a last
    // page with a single row.
    list.rows = numberedRows(2 * perPage + 1);

    // The empty last argument asks no question before printing.
    ASSERT_TRUE(printer.print(QStringLiteral("KVR Events"), nullptr,
                              [&](QPagedPaintDevice &d) { return list.render(d, margins, font); }, {}));
    const QStringList pages = test::pdfPages(printer.path());
    ASSERT_EQ(pages.size(), 3);
    for (int p = 0; p < 3; ++p)
        EXPECT_TRUE(pages[p].contains(QStringLiteral("KVR Events Listing from A to B - Page %1 of 3").arg(p + 1)))
            << pages[p].toStdString();
    const QRegularExpression row(QStringLiteral("Row\\d{3}"));
    EXPECT_EQ(pages[0].count(row), perPage);
    EXPECT_EQ(pages[1].count(row), perPage);
    EXPECT_EQ(pages[2].count(row), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Row001")));
    // The first row on page two must follow directly on the last of page one, with none lost or
    // repeated at the break.
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Row%1").arg(perPage + 1, 3, 10, QLatin1Char('0'))));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Row%1").arg(2 * perPage + 1, 3, 10, QLatin1Char('0'))));
}

TEST_F(PrintToPdf, HeadingsRepeatOnEveryPageAndAnEmptyListPrintsItsHeader)
{
    test::PdfPrintTarget printer(pdf("users.pdf"));
    ListPrintout list;
    list.title = QStringLiteral("KVR Users Listing - now");
    list.reservedLines = 4;
    list.printHeadings = true;
    list.columns = {PrintColumn{QStringLiteral("No"), QStringLiteral("000"), false, false},
                    PrintColumn{QStringLiteral("Name"), {}, true, true}};
    // The large font keeps the number of rows needed for a second page small.
    const QFont font(QStringLiteral("DejaVu Sans Mono"), 24);
    const PrintMargins margins{10, 10, 10, 10};
    const int perPage = list.layout(printer.device(), margins, font).rowsPerPage();
    list.rows = numberedRows(perPage + 1);
    ASSERT_TRUE(printer.print({}, nullptr, [&](QPagedPaintDevice &d) { return list.render(d, margins, font); }, {}));
    QStringList pages = test::pdfPages(printer.path());
    ASSERT_EQ(pages.size(), 2);
    for (const QString &page : pages) {
        EXPECT_TRUE(page.contains(QStringLiteral("No"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Name")));
    }

    // The render callback holds the list by reference, so it sees the cleared rows. The second
    // print goes to the same path and replaces the two-page file.
    list.rows.clear();
    ASSERT_TRUE(printer.print({}, nullptr, [&](QPagedPaintDevice &d) { return list.render(d, margins, font); }, {}));
    pages = test::pdfPages(printer.path());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("KVR Users Listing - now - Page 1 of 1")));
}

TEST_F(PrintToPdf, TheLeftMarginMovesTheText)
{
    // pdftotext -bbox gives each word's left edge in points (1/72 inch).
    const auto headerLeft = [this](int leftMm) {
        // The 4 mm strip makes the check meaningful: if it were not subtracted from the margin,
        // the word would sit about 11.3 points too far right, well beyond the tolerance of 1.5.
        test::PdfPrintTarget printer(pdf("margin.pdf"), QMarginsF(4, 4, 4, 4));
        ListPrintout list;
        list.title = QStringLiteral("Marker");
        list.columns = {PrintColumn{}};
        list.rows = {{QStringLiteral("x")}};
        const QFont font(QStringLiteral("DejaVu Sans Mono"), 10);
        // EXPECT is used in here because the ASSERT macros return without a value and this lambda
        // returns a double.
        EXPECT_TRUE(printer.print({}, nullptr, [&](QPagedPaintDevice &d) {
            return list.render(d, PrintMargins{leftMm, 10, 10, 10}, font);
        }, {}));
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), printer.path(), QStringLiteral("-")});
        p.waitForFinished(30000);
        const QString html = QString::fromUtf8(p.readAllStandardOutput());
        // The header goes on after the title with " - Page", so "Marker" is a word of its own.
        // [^>]* cannot leave the tag, which ties the captured xMin to that word.
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("xMin=\"([0-9.]+)\"[^>]*>Marker<")).match(html);
        EXPECT_TRUE(m.hasMatch()) << html.toStdString();
        return m.captured(1).toDouble();
    };
    // The sheet's own left edge is 0: 5 mm is 14.2 points, 30 mm 85.0 points.
    EXPECT_NEAR(headerLeft(5), 5 * 72 / 25.4, 1.5);
    EXPECT_NEAR(headerLeft(30), 30 * 72 / 25.4, 1.5);
}
