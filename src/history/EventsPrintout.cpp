#include "history/EventsPrintout.h"

#include <QAbstractItemModel>

namespace kvr {

namespace {
constexpr int ColumnCount = 5;
}

ListPrintout EventsPrintout::build(const QList<QStringList> &rows, const QDateTime &from, const QDateTime &to,
                                   const QLocale &locale)
{
    ListPrintout list;
    list.title = title(from, to, locale);
    list.reservedLines = 2;
    list.printHeadings = false;
    // The captions are not printed and do not count for the widths.
    for (int c = 0; c < ColumnCount; ++c)
        list.columns.append(PrintColumn{});
    list.rows = rows;
    return list;
}

QList<QStringList> EventsPrintout::rowsOf(const QAbstractItemModel &model)
{
    QList<QStringList> rows;
    rows.reserve(model.rowCount());
    const int columns = std::min(ColumnCount, model.columnCount());
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row.append(model.data(model.index(r, c), Qt::DisplayRole).toString());
        rows.append(row);
    }
    return rows;
}

QString EventsPrintout::title(const QDateTime &from, const QDateTime &to, const QLocale &locale)
{
    const auto moment = [&locale](const QDateTime &m) -> QString {
        return locale.toString(m.date(), QLocale::ShortFormat) + u' ' +
               QStringLiteral("%1:%2")
                   .arg(m.time().hour(), 2, 10, QLatin1Char('0'))
                   .arg(m.time().minute(), 2, 10, QLatin1Char('0'));
    };
    return JobTitle + QStringLiteral(" Listing from ") + moment(from) + QStringLiteral(" to ") + moment(to);
}

} // namespace kvr
