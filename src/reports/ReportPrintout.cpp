#include "reports/ReportPrintout.h"

namespace kvr {

ListPrintout ReportPrintout::build(const ReportTable &table)
{
    ListPrintout list;
    list.title = table.title;
    // The title, a blank line, the headings and a blank line.
    list.reservedLines = 4;
    list.printHeadings = true;
    for (const QString &heading : table.headings)
        list.columns.append(PrintColumn{heading, QString(), true, true});
    list.rows = table.rows;
    return list;
}

} // namespace kvr
