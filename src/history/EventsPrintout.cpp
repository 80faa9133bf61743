/*
 * Turns event rows into a ListPrintout titled with the search period. The list overload carries
 * finished rows; the model overload takes the same layout with no rows, then adds a row count and
 * a callback that reads each row through rowOf when asked.
 */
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

ListPrintout EventsPrintout::build(const QAbstractItemModel &model, const QDateTime &from,
                                   const QDateTime &to, const QLocale &locale)
{
    ListPrintout list = build(QList<QStringList>{}, from, to, locale);
    list.sourceRows = model.rowCount();
    // The count is fixed above but the texts are read later, so the model must keep its rows
    // unchanged until printing ends.
    list.rowSource = [&model](qsizetype row) { return rowOf(model, int(row)); };
    return list;
}

QList<QStringList> EventsPrintout::rowsOf(const QAbstractItemModel &model)
{
    QList<QStringList> rows;
    rows.reserve(model.rowCount());
    for (int r = 0; r < model.rowCount(); ++r)
        rows.append(rowOf(model, r));
    return rows;
}

QStringList EventsPrintout::rowOf(const QAbstractItemModel &model, int row)
{
    QStringList texts;
    // A model with fewer columns gives shorter rows; columns past the fifth are left out.
    const int columns = std::min(ColumnCount, model.columnCount());
    texts.reserve(columns);
    for (int c = 0; c < columns; ++c)
        texts.append(model.data(model.index(row, c), Qt::DisplayRole).toString());
    return texts;
}

QString EventsPrintout::title(const QDateTime &from, const QDateTime &to, const QLocale &locale)
{
    // The date follows the locale, but the time is always 24-hour with leading zeros, so five past
    // seven prints as 07:05. Seconds are dropped.
    const auto moment = [&locale](const QDateTime &m) -> QString {
        return locale.toString(m.date(), QLocale::ShortFormat) + u' ' +
               QStringLiteral("%1:%2")
                   .arg(m.time().hour(), 2, 10, QLatin1Char('0'))
                   .arg(m.time().minute(), 2, 10, QLatin1Char('0'));
    };
    return JobTitle + QStringLiteral(" Listing from ") + moment(from) + QStringLiteral(" to ") + moment(to);
}

} // namespace kvr
