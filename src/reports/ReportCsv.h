#pragma once
#include "reports/ReportTable.h"

class QIODevice;

namespace kvr {

// A report as CSV in the form of the events' export: UTF-8 with a byte-order
// mark, RFC 4180 (CR LF, fields quoted where needed), a header row of the
// headings, and cells that would start a spreadsheet formula kept as text.
class ReportCsv {
public:
    [[nodiscard]] static bool write(QIODevice &out, const ReportTable &table);
    static QByteArray bytes(const ReportTable &table);
};

} // namespace kvr
