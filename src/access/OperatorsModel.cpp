/*
 * Presents the site's operators as a three-column table whose rows cache display texts beside a
 * pointer to the operator. The operator list itself is never reordered; sorting only moves the
 * cached rows. Changes to the list or to an operator become visible when the caller uses the
 * matching method: rebuild, appendRow, refreshRow or removeOperatorRow. The pointer is what ties a
 * row to its operator across sorting and renumbering.
 */
#include "access/OperatorsModel.h"

#include "access/LevelRule.h"
#include "access/OperatorList.h"
#include "common/AppState.h"

#include <QCollator>

#include <algorithm>

namespace kvr {

OperatorsModel::OperatorsModel(AppState &state, SiteData &site, QObject *parent)
    : QAbstractTableModel(parent), m_state(state), m_site(site)
{
    rebuild();
}

// Needs row.op set to a live operator. The name is masked for whoever is logged in at this moment,
// so after a change of operator the cached names stay as they were until the rows are filled
// again.
void OperatorsModel::fill(Row &row) const
{
    row.no = OperatorList::position(m_site.Operators, row.op);
    row.name = LevelRule::displayName(m_state.CurrentOperator, *row.op);
    row.level = QString::number(row.op->Level);
}

void OperatorsModel::rebuild()
{
    beginResetModel();
    m_rows.clear();
    for (Operator &op : m_site.Operators) {
        Row row;
        row.op = &op;
        fill(row);
        m_rows.push_back(row);
    }
    // The fresh rows are in list order, which is the same as ascending by number, so the stored
    // sort state is set to match.
    m_sortColumn = NoColumn;
    m_sortOrder = Qt::AscendingOrder;
    endResetModel();
}

Operator *OperatorsModel::operatorAt(int row) const
{
    return (row >= 0 && row < int(m_rows.size())) ? m_rows[size_t(row)].op : nullptr;
}

int OperatorsModel::rowOf(const Operator *op) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].op == op)
            return int(i);
    }
    return -1;
}

QString OperatorsModel::text(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return {};
    const Row &r = m_rows[size_t(row)];
    switch (column) {
    case NoColumn:
        return QString::number(r.no);
    case NameColumn:
        return r.name;
    case LevelColumn:
        return r.level;
    default:
        return {};
    }
}

// Updates the texts but leaves the row where it is, even if the new name belongs elsewhere in the
// sort order; resort() moves it.
void OperatorsModel::refreshRow(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    fill(m_rows[size_t(row)]);
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

// The operator must already be in the site's list, otherwise its number comes out as 0. The row
// goes to the end whatever the current sorting is.
int OperatorsModel::appendRow(Operator *op)
{
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    Row r;
    r.op = op;
    fill(r);
    m_rows.push_back(r);
    endInsertRows();
    return row;
}

// Removes only the row. The remaining numbers close up only if the operator has already left the
// site's list, because renumber() looks the positions up there.
void OperatorsModel::removeOperatorRow(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    renumber();
}

void OperatorsModel::renumber()
{
    // "No" is always the operator's position in the list, which moves up for
    // everyone behind a deleted operator.
    for (Row &r : m_rows)
        r.no = OperatorList::position(m_site.Operators, r.op);
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, NoColumn), index(int(m_rows.size()) - 1, NoColumn));
}

// Choosing the current column again reverses its direction, and another column starts ascending.
// Right after rebuild(), choosing the number column therefore sorts it descending.
void OperatorsModel::sortBy(int column)
{
    if (column == m_sortColumn)
        sort(column, m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
        sort(column, Qt::AscendingOrder);
}

void OperatorsModel::resort()
{
    sort(m_sortColumn, m_sortOrder);
}

void OperatorsModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    // Remembered so that resort() can repeat this sort and sortBy() can tell a repeated column
    // from a new one.
    m_sortColumn = column;
    m_sortOrder = order;
    const bool ascending = order == Qt::AscendingOrder;

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The names compared are the displayed ones, so masked operators are equal to each other and
    // keep their relative order in the stable sort. Two empty texts also count as equal, as a
    // strict ordering requires. Bob, an empty name and Al sort descending to Bob, Al, empty, and
    // ascending to Al, Bob, empty.
    auto less = [&](const Row &a, const Row &b) {
        if (column == NoColumn)
            return ascending ? a.no < b.no : a.no > b.no;
        const QString &ta = column == NameColumn ? a.name : a.level;
        const QString &tb = column == NameColumn ? b.name : b.level;
        // Empty texts go to the end whichever way the list is sorted.
        if (ta.isEmpty() || tb.isEmpty())
            return !ta.isEmpty() && tb.isEmpty();
        const int c = collator.compare(ta, tb);
        return ascending ? c < 0 : c > 0;
    };

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes, such as a view's selection, hold row numbers that the sort makes stale.
    // The operators behind them are noted first, while the old row numbers still apply, and looked
    // up again afterwards.
    const QModelIndexList before = persistentIndexList();
    std::vector<Operator *> persistentOps;
    persistentOps.reserve(size_t(before.size()));
    for (const QModelIndex &idx : before)
        persistentOps.push_back(operatorAt(idx.row()));

    std::stable_sort(m_rows.begin(), m_rows.end(), less);

    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int row = rowOf(persistentOps[size_t(i)]);
        after.append(row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    // Must come after the rows have moved and before layoutChanged, so that views find their
    // selection on the same operators as before.
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// A table has no child rows, so a valid parent gets 0.
int OperatorsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int OperatorsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// Texts come from the cached rows, while the font is read from the shared state on each request.
QVariant OperatorsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text(index.row(), index.column());
    case Qt::FontRole:
        return m_state.DisplayFont;
    case Qt::TextAlignmentRole:
        if (index.column() == LevelColumn)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant OperatorsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case NoColumn:
            return QStringLiteral("No");
        case NameColumn:
            return QStringLiteral("Name");
        case LevelColumn:
            return QStringLiteral("Level");
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole && section == LevelColumn)
        return int(Qt::AlignCenter);
    return {};
}

} // namespace kvr
