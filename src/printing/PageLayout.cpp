/*
 * Turns margins in millimetres and a line height into dot positions, rows per page and a page
 * count, all worked out once at construction, so a new font, margin or printer needs a new layout.
 */
#include "printing/PageLayout.h"

#include <cstdint>

namespace kvr {

PageLayout::PageLayout(const PrinterGeometry &printer, const PrintMargins &margins, int lineHeight,
                       int reservedLines)
    : m_printer(printer), m_left(dotsFromMm(margins.left, printer.dpiX)),
      m_right(dotsFromMm(margins.right, printer.dpiX)), m_top(dotsFromMm(margins.top, printer.dpiY)),
      m_bottom(dotsFromMm(margins.bottom, printer.dpiY)),
      m_usableHeight(printer.paperHeight - m_top - m_bottom), m_x0(m_left - printer.offsetX),
      m_y0(m_top - printer.offsetY), m_lineHeight(lineHeight), m_reserved(reservedLines),
      m_rowsPerPage(lineHeight > 0 ? m_usableHeight / lineHeight - reservedLines : 0)
{
    // A usable height below zero must not divide towards zero into a
    // positive row count.
    if (m_usableHeight < 0)
        m_rowsPerPage = 0;
}

// A partly filled last page counts: 101 rows at 50 per page give 2 + 1 = 3.
int PageLayout::pageCount(int rows) const
{
    if (!fitsARow() || rows <= 0)
        return 0;
    return rows / m_rowsPerPage + (rows % m_rowsPerPage != 0 ? 1 : 0);
}

bool PageLayout::marginsOutsidePrinter() const
{
    return m_x0 < 0 || m_y0 < 0 || m_printer.paperWidth - m_printer.printableWidth > m_left + m_right ||
           m_printer.paperHeight - m_printer.printableHeight > m_top + m_bottom;
}

// 10 mm at 600 dpi is 60000 / 254 = 236 dots; the 64-bit product keeps large inputs from
// overflowing before the division.
int PageLayout::dotsFromMm(int mm, int dpi)
{
    return static_cast<int>(static_cast<int64_t>(mm) * dpi * 10 / 254);
}

} // namespace kvr
