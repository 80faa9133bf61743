#pragma once
#include "printing/ListPrintout.h"
#include "reports/ReportTable.h"

namespace kvr {

// A report on paper through the printed lists: its title heads every page,
// the headings stand two lines below it, each column as wide as its widest
// text or heading.
class ReportPrintout {
public:
    static ListPrintout build(const ReportTable &table);
};

} // namespace kvr
