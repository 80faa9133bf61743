/*
 * Builds the whole CSV text of a report in memory, headings first and then the rows, and writes it
 * to a device in one call.
 */
#include "reports/ReportCsv.h"

#include "history/EventListSave.h"

#include <QIODevice>

namespace kvr {

namespace {

void appendLine(QByteArray &out, const QStringList &cells, qsizetype columns)
{
    QString line;
    // The headings set the width: a shorter row is filled up with empty fields, and cells beyond
    // the last heading are dropped.
    for (qsizetype c = 0; c < columns; ++c) {
        if (c > 0)
            line.append(u',');
        line.append(EventListSave::csvField(c < cells.size() ? cells[c] : QString()));
    }
    line.append(QStringLiteral("\r\n"));
    out.append(line.toUtf8());
}

} // namespace

QByteArray ReportCsv::bytes(const ReportTable &table)
{
    QByteArray out("\xEF\xBB\xBF");
    const qsizetype columns = table.headings.size();
    appendLine(out, table.headings, columns);
    for (const QStringList &row : table.rows)
        appendLine(out, row, columns);
    return out;
}

bool ReportCsv::write(QIODevice &out, const ReportTable &table)
{
    const QByteArray data = bytes(table);
    // A partial write counts as a failure, as does the -1 of a device error.
    return out.write(data) == data.size();
}

} // namespace kvr
