/*
 * Shows a copy of the store's alarms as a flat table, in the reverse of the store's order. Screen,
 * printout and CSV all take their text from caption() and cellText(), so a change to a cell's
 * wording reaches all three. The copy changes only in reload(), so whoever changes the store has
 * to call it before the rows follow.
 */
#include "alarms/AlarmListModel.h"

#include "alarms/AlarmStore.h"
#include "history/EventListSave.h"
#include "printing/ListPrintout.h"

#include <QBrush>
#include <QColor>
#include <QIODevice>

#include <array>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {
const QString TimeFormat = u"dd/MM/yyyy HH:mm:ss"_s;
}

// The store is kept by reference and must outlive the model.
AlarmListModel::AlarmListModel(const AlarmStore &store, QTimeZone zone, QObject *parent)
    : QAbstractTableModel(parent), m_store(store), m_zone(std::move(zone))
{
    reload();
}

void AlarmListModel::reload()
{
    beginResetModel();
    // Copied from the back: alarms stored as 1, 2, 3 become rows 3, 2, 1. Between the reset calls,
    // because row numbers held by views stop being valid here.
    m_rows.assign(m_store.alarms().rbegin(), m_store.alarms().rend());
    endResetModel();
}

QList<qint64> AlarmListModel::unacknowledgedIds() const
{
    QList<qint64> ids;
    for (const Alarm &a : m_rows)
        if (!a.Acknowledged)
            ids << a.Id;
    return ids;
}

QString AlarmListModel::caption(int column)
{
    static const std::array<QString, Columns> captions{u"Date & Time"_s, u"Alarm"_s, u"Controller"_s,
                                                       u"Door"_s,        u"State"_s, u"Remark"_s};
    // Not range-checked; headerData() tests the section before it asks.
    return captions[size_t(column)];
}

QString AlarmListModel::cellText(int row, int column) const
{
    const Alarm &a = m_rows[size_t(row)];
    switch (column) {
    case 0:
        return a.EventAt.toTimeZone(m_zone).toString(TimeFormat);
    case 1:
        return alarmKindName(a.Kind);
    case 2:
        return a.Controller ? QString::number(a.Controller) : QString();
    case 3: {
        const QString door = a.Door ? QString::number(a.Door) : QString();
        // Door 2 with text "Lab" gives "2 Lab"; without a door the text stands alone, and without
        // a text just the number is shown.
        return a.Text.isEmpty() ? door : door.isEmpty() ? a.Text : door + u" "_s + a.Text;
    }
    case 4: {
        QString state = a.Acknowledged ? u"Acknowledged by %1 %2"_s.arg(
                                             a.AckOperator, a.AckAt.toTimeZone(m_zone).toString(TimeFormat))
                                       : u"Unacknowledged"_s;
        // Added after either state, so acknowledging an alarm doesn't hide that its mail failed.
        if (a.Mail == AlarmMail::Failed)
            state += u", mail failed"_s;
        return state;
    }
    case 5:
        return a.Remark;
    default:
        return {};
    }
}

int AlarmListModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AlarmListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Columns;
}

QVariant AlarmListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    if (role == Qt::ForegroundRole && !m_rows[size_t(index.row())].Acknowledged)
        return QBrush(m_alarmColour);
    return {};
}

QVariant AlarmListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < Columns)
        return caption(section);
    return {};
}

ListPrintout AlarmListModel::printout(const QString &title) const
{
    ListPrintout list;
    list.title = title;
    list.reservedLines = 4;
    list.printHeadings = true;
    for (int c = 0; c < Columns; ++c)
        list.columns.append({caption(c), {}, true, true});
    for (int r = 0; r < rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < Columns; ++c)
            row << cellText(r, c);
        list.rows.append(row);
    }
    return list;
}

bool AlarmListModel::writeCsv(QIODevice &out) const
{
    // The byte-order mark lets spreadsheet programs recognise the UTF-8.
    QByteArray bytes("\xEF\xBB\xBF");
    // Takes a function from column to text, so the header and the rows share the same quoting and
    // line ends.
    auto addLine = [&bytes](const auto &cell) {
        QStringList fields;
        for (int c = 0; c < Columns; ++c)
            fields << EventListSave::csvField(cell(c));
        bytes += (fields.join(u',') + u"\r\n"_s).toUtf8();
    };
    addLine([](int c) { return caption(c); });
    for (int r = 0; r < rowCount(); ++r)
        addLine([&](int c) { return cellText(r, c); });
    // Written in one call; an error (-1) or a short write makes the result false.
    return out.write(bytes) == bytes.size();
}

} // namespace kvr
