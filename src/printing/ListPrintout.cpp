/*
 * Prints a titled list of rows in columns on a paged device. render() first gets the page division
 * from layout(), then opens the painter, lets columnPositions() measure the columns and writes
 * page after page. Both measuring steps use the font metrics of the target device, so heights and
 * widths are in the units of the drawing. Rows come from rowAt() and may be read twice in one run,
 * once to measure and once to print, so the list must not change in between.
 */
#include "printing/ListPrintout.h"

#include "common/AppSettings.h"
#include "common/AppState.h"

#include <QFontMetrics>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace kvr {

namespace {

// A negative margin counts as not set and becomes 10 mm; 0 is a real choice and stays 0.
int marginOrDesigned(int mm)
{
    return mm < 0 ? 10 : mm;
}

} // namespace

QFont ListPrintout::printFont(const AppState &state)
{
    QFont font(state.PrintFontName, state.PrintFontSize > 0 ? state.PrintFontSize : 10);
    AppSettings::applyFontStyle(font, state.PrintFontStyle);
    return font;
}

PrintMargins ListPrintout::printMargins(const AppState &state)
{
    return {marginOrDesigned(state.PrintLeftMargin), marginOrDesigned(state.PrintRightMargin),
            marginOrDesigned(state.PrintTopMargin), marginOrDesigned(state.PrintBottomMargin)};
}

PrinterGeometry ListPrintout::geometryOf(const QPagedPaintDevice &device)
{
    const int dpi = device.logicalDpiY();
    const QPageLayout page = device.pageLayout();
    const QRect full = page.fullRectPixels(dpi);
    const QRect paint = page.paintRectPixels(dpi);
    PrinterGeometry g;
    g.dpiX = device.logicalDpiX();
    g.dpiY = dpi;
    g.paperWidth = full.width();
    g.paperHeight = full.height();
    g.offsetX = paint.left() - full.left();
    g.offsetY = paint.top() - full.top();
    g.printableWidth = paint.width();
    g.printableHeight = paint.height();
    return g;
}

PageLayout ListPrintout::layout(const QPagedPaintDevice &device, const PrintMargins &margins,
                                const QFont &font) const
{
    // The font's height on the printer, not on the screen.
    const QFontMetrics metrics(font, &device);
    return PageLayout(geometryOf(device), margins, metrics.height(), reservedLines);
}

// A column is as wide as the widest of its sample, heading and cells, as far as it asks for them,
// and the next one starts a gap of two blanks further on. With x0 = 100, a gap of 8 and widths of
// 40 and 60, the positions are 100 and 148.
QList<int> ListPrintout::columnPositions(const QFontMetrics &metrics, int x0) const
{
    const int gap = metrics.horizontalAdvance(QStringLiteral("  "));
    QList<int> widths;
    bool anyCells = false;
    for (const PrintColumn &column : columns) {
        int width = column.widthSample.isEmpty() ? 0 : metrics.horizontalAdvance(column.widthSample);
        if (column.fitHeading)
            width = std::max(width, metrics.horizontalAdvance(column.heading));
        widths.append(width);
        anyCells = anyCells || column.fitCells;
    }
    if (anyCells) {
        // One pass over the rows; a text met again is not measured again
        // (a long list repeats its names and doors), up to a limit so that
        // a column of all different texts costs no memory.
        constexpr qsizetype MeasuredLimit = 4096;
        // Each column has its own cache. Once that holds 4096 texts, new ones are still measured
        // and count for the width, but are not remembered.
        QList<QHash<QString, int>> measured(columns.size());
        const qsizetype count = rowCount();
        for (qsizetype r = 0; r < count; ++r) {
            const QStringList row = rowAt(r);
            // A row may have fewer cells than there are columns; cells beyond the last column are
            // left out, here and in render().
            for (qsizetype c = 0; c < columns.size() && c < row.size(); ++c) {
                if (!columns[c].fitCells)
                    continue;
                QHash<QString, int> &known = measured[c];
                const auto found = known.constFind(row[c]);
                int width = 0;
                if (found != known.constEnd()) {
                    width = found.value();
                } else {
                    width = metrics.horizontalAdvance(row[c]);
                    if (known.size() < MeasuredLimit)
                        known.insert(row[c], width);
                }
                widths[c] = std::max(widths[c], width);
            }
        }
    }
    QList<int> positions;
    int x = x0;
    for (const int width : widths) {
        positions.append(x);
        x += width + gap;
    }
    return positions;
}

QString ListPrintout::pageHeader(int page, int pages) const
{
    return title + QStringLiteral(" - Page %1 of %2").arg(page).arg(pages);
}

bool ListPrintout::render(QPagedPaintDevice &device, const PrintMargins &margins, const QFont &font) const
{
    const PageLayout page = layout(device, margins, font);
    // Checked before the painter begins, so nothing is drawn on the device when not even one row
    // fits.
    if (!page.fitsARow())
        return false;
    const qsizetype count = rowCount();
    // An empty list still gets one page, with its header and, if wanted, the headings.
    const int pages = std::max(1, page.pageCount(int(count)));

    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetrics metrics(font, &device);
    const QList<int> x = columnPositions(metrics, page.x0());
    // Lines are placed by their top, as the printer canvas does; the painter
    // draws text on its base line.
    const int ascent = metrics.ascent();
    const auto drawLine = [&](int left, int top, const QString &text) {
        if (!text.isEmpty())
            painter.drawText(left, top + ascent, text);
    };

    qsizetype next = 0;
    for (int p = 1; p <= pages; ++p) {
        // The painter begins on the first page, so newPage() is needed from the second page on.
        if (p > 1 && !device.newPage()) {
            painter.end();
            return false;
        }
        drawLine(page.x0(), page.lineY(0), pageHeader(p, pages));
        if (printHeadings) {
            for (qsizetype c = 0; c < columns.size(); ++c)
                drawLine(x[c], page.lineY(2), columns[c].heading);
        }
        // next runs on across the pages: with 45 rows and 20 to a page it stands at 20, 40 and 45
        // as each page ends.
        for (int j = 0; j < page.rowsPerPage() && next < count; ++j, ++next) {
            const QStringList row = rowAt(next);
            for (qsizetype c = 0; c < columns.size() && c < row.size(); ++c)
                drawLine(x[c], page.rowY(j), row[c]);
        }
    }
    return painter.end();
}

} // namespace kvr
