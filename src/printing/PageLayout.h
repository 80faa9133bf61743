#pragma once

namespace kvr {

// What the page layout needs to know about the printer's page, in printer
// dots: the whole sheet, and the part of it the printer can reach.
struct PrinterGeometry {
    int dpiX = 0;
    int dpiY = 0;
    int paperWidth = 0; // the physical page
    int paperHeight = 0;
    int offsetX = 0; // top left of the printable area on the sheet
    int offsetY = 0;
    int printableWidth = 0;
    int printableHeight = 0;
};

// Page margins in millimetres; -1 in the settings means "never set", which
// the print dialog shows as 10.
struct PrintMargins {
    int left = 10;
    int right = 10;
    int top = 10;
    int bottom = 10;
};

// The common page arithmetic of the printed lists: margins in dots, the
// origin in the printer's own coordinates (which start at the printable
// area), rows per page and the page count. Every list reserves a few lines at
// the top of each page for its header (events 2, users 4).
class PageLayout {
public:
    PageLayout(const PrinterGeometry &printer, const PrintMargins &margins, int lineHeight, int reservedLines);

    int leftDots() const { return m_left; }
    int rightDots() const { return m_right; }
    int topDots() const { return m_top; }
    int bottomDots() const { return m_bottom; }
    int usableHeight() const { return m_usableHeight; }
    int x0() const { return m_x0; }
    int y0() const { return m_y0; }
    int lineHeight() const { return m_lineHeight; }
    int reservedLines() const { return m_reserved; }

    // Rows of the list on one page, after the reserved lines; 0 or less when
    // the font and margins leave no room for a single row.
    int rowsPerPage() const { return m_rowsPerPage; }
    bool fitsARow() const { return m_rowsPerPage > 0; }
    // Pages for `rows` rows; 0 when no row fits or there are no rows.
    int pageCount(int rows) const;

    // The margins reach into the part of the sheet the printer cannot print
    // (or before its printable area's origin).
    bool marginsOutsidePrinter() const;

    // Top of line `line` of a page (0 = the header line).
    int lineY(int line) const { return m_y0 + line * m_lineHeight; }
    // Top of the page's row `row`, counting from 0 after the reserved lines.
    int rowY(int row) const { return lineY(row + m_reserved); }

    // Millimetres to dots at `dpi`, cut to a whole number.
    static int dotsFromMm(int mm, int dpi);

private:
    PrinterGeometry m_printer;
    int m_left;
    int m_right;
    int m_top;
    int m_bottom;
    int m_usableHeight;
    int m_x0;
    int m_y0;
    int m_lineHeight;
    int m_reserved;
    int m_rowsPerPage;
};

} // namespace kvr
