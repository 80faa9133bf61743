#pragma once
#include "printing/PageLayout.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QFontMetrics;
class QPagedPaintDevice;

namespace kvr {

struct AppState;

// One column of a printed list. Its width is the widest of the texts that
// count for it; the next column starts two blanks further on.
struct PrintColumn {
    QString heading;     // printed on the headings line, when the list has one
    QString widthSample; // a text the column is at least as wide as ("000", "Momentary")
    bool fitHeading = false;
    bool fitCells = true; // the widest cell of the column counts
};

// A list to print: title, columns and row texts. Each page starts with the
// title followed by " - Page p of P"; the list keeps `reservedLines` lines at
// the top of every page for it (and for its headings two lines below the
// title, when it prints them); then one row per line.
class ListPrintout {
public:
    QString title;
    int reservedLines = 2;
    bool printHeadings = false;
    QList<PrintColumn> columns;
    QList<QStringList> rows; // one text per column; missing texts print as nothing
    // Rows made as they are printed, for lists too long to hold as texts
    // (years of events): when set, it gives the texts of each of
    // `sourceRows` rows and `rows` is not used.
    std::function<QStringList(qsizetype row)> rowSource;
    qsizetype sourceRows = 0;

    qsizetype rowCount() const { return rowSource ? sourceRows : rows.size(); }
    QStringList rowAt(qsizetype row) const { return rowSource ? rowSource(row) : rows[row]; }

    // The font of every printed line, from the print settings.
    static QFont printFont(const AppState &state);
    // The margins to print with: -1 (never set) is the dialog's 10.
    static PrintMargins printMargins(const AppState &state);
    // The page and printable area of a PDF writer or printer.
    static PrinterGeometry geometryOf(const QPagedPaintDevice &device);

    // The page layout for this list on `device` in `font`.
    PageLayout layout(const QPagedPaintDevice &device, const PrintMargins &margins, const QFont &font) const;
    // Left edge of every column: the first at x0, each next one after the
    // previous column's width and a gap of two blanks.
    QList<int> columnPositions(const QFontMetrics &metrics, int x0) const;
    QString pageHeader(int page, int pages) const;

    // Prints every page on `device` (a printer, or a PDF writer in the
    // tests). A list without rows prints its first page's header. False when
    // no row fits on a page or the device cannot be painted on.
    [[nodiscard]] bool render(QPagedPaintDevice &device, const PrintMargins &margins,
                              const QFont &font) const;
};

} // namespace kvr
