/*
 * Shows a report table read-only in Qt views. The model holds its own table, replaced as a whole,
 * and answers cell and caption requests from it.
 */
#include "reports/ReportTableModel.h"

namespace kvr {

ReportTableModel::ReportTableModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void ReportTableModel::setTable(ReportTable table)
{
    // The swap must stay between the two reset calls: views drop their indexes and read the new
    // row and column counts afterwards.
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

int ReportTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : int(m_table.rows.size());
}

int ReportTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_table.headings.size());
}

QVariant ReportTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_table.rows.size())
        return {};
    // A row with fewer cells than headings gives an empty text here.
    return m_table.rows[index.row()].value(index.column());
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return m_table.headings.value(section);
}

} // namespace kvr
