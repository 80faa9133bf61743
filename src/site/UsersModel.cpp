/*
 * Presents the user slots as a flat, sortable Qt table. fill() turns a slot's site data into
 * cached cell texts, and display and sorting work from those texts, so a change in the site data
 * shows only after refreshSlot() or refreshAll(). Sorting reorders m_rows, while m_rowOfSlot holds
 * the reverse mapping from slot to row; the two must always be updated together. Refreshing does
 * not re-sort, so a renamed user keeps his row until the next sort.
 */
#include "site/UsersModel.h"

#include "site/CodeText.h"
#include "site/UserOrder.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kvr {

// Rows start in slot order, so both mappings begin as the identity and match the initial sort
// state of "No" ascending. The door columns are read from the controllers once, here.
UsersModel::UsersModel(SiteData &site, const QFont &font, QObject *parent)
    : QAbstractTableModel(parent), m_site(site), m_font(font), m_doors(site.Controllers)
{
    m_rows.resize(UserCount);
    m_rowOfSlot.resize(UserCount);
    for (int slot = 0; slot < UserCount; ++slot) {
        m_rows[size_t(slot)].slot = slot;
        m_rowOfSlot[size_t(slot)] = slot;
        fill(m_rows[size_t(slot)]);
    }
}

// The order of the cells matters: the slot number is not cached, so the cell of a column sits at
// column - 1, with the name at 0, the code at 1 and the first door at 2.
void UsersModel::fill(Row &row) const
{
    const UserStruct &user = m_site.Users[size_t(row.slot)];
    row.cells.clear();
    row.cells.reserve(2 + m_doors.count());
    row.cells.append(user.Name);
    row.cells.append(CodeToText(user.Code));
    for (const DoorColumn &door : m_doors.columns())
        row.cells.append(DoorColumns::cellText(user, door));
}

int UsersModel::slotAt(int row) const
{
    return (row >= 0 && row < int(m_rows.size())) ? m_rows[size_t(row)].slot : -1;
}

int UsersModel::rowOfSlot(int slot) const
{
    return (slot >= 0 && slot < UserCount) ? m_rowOfSlot[size_t(slot)] : -1;
}

QString UsersModel::text(int row, int column) const
{
    if (row < 0 || row >= int(m_rows.size()) || column < 0 || column >= columnCount())
        return {};
    const Row &r = m_rows[size_t(row)];
    return column == NoColumn ? slotText(r.slot) : r.cells.at(column - 1);
}

void UsersModel::refreshSlot(int slot)
{
    const int row = rowOfSlot(slot);
    if (row < 0)
        return;
    fill(m_rows[size_t(row)]);
    // Begins at the name because the slot number in the first column cannot change.
    Q_EMIT dataChanged(index(row, NameColumn), index(row, columnCount() - 1));
}

void UsersModel::refreshAll()
{
    for (Row &r : m_rows)
        fill(r);
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void UsersModel::sortBy(int column)
{
    // The model starts sorted by "No" ascending, so a first click on that header already reverses
    // the order.
    if (column == m_sortColumn)
        sort(column, m_descending ? Qt::AscendingOrder : Qt::DescendingOrder);
    else
        sort(column, Qt::AscendingOrder);
}

void UsersModel::resort()
{
    sort(m_sortColumn, m_descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// The name column has no case of its own: it falls to the default and reads cell 0.
int UsersModel::compare(const Row &a, const Row &b, int column, bool descending) const
{
    switch (column) {
    case NoColumn:
        return UserOrder::compareSlots(a.slot, b.slot, descending);
    case CodeColumn:
        return UserOrder::compareCodes(a.cells.at(1), b.cells.at(1), descending);
    default:
        return UserOrder::compareTexts(a.cells.at(column - 1), b.cells.at(column - 1), descending);
    }
}

// Both rows must be valid, as nothing here checks them; text() and slotAt() do check.
int UsersModel::compareRows(int rowA, int rowB, int column, bool descending) const
{
    return compare(m_rows[size_t(rowA)], m_rows[size_t(rowB)], column, descending);
}

void UsersModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount())
        return;
    // Stored before sorting because the comparisons below read m_descending.
    m_sortColumn = column;
    m_descending = order == Qt::DescendingOrder;

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after the signal above, since a view may create persistent indexes in answer to it.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> persistentSlots;
    persistentSlots.reserve(size_t(before.size()));
    // Slots are remembered instead of rows because a row number means something else once the rows
    // have moved.
    for (const QModelIndex &idx : before)
        persistentSlots.push_back(slotAt(idx.row()));

    // Names and door cells compare through the locale: fold the case once
    // per row rather than once per comparison.
    if (column == NoColumn || column == CodeColumn) {
        // A stable sort keeps equal rows in their former order, so sorting by name and then by a
        // door leaves the names ordered within equal door cells.
        std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row &a, const Row &b) {
            return compare(a, b, column, m_descending) < 0;
        });
    } else {
        std::vector<std::pair<QString, int>> keys; // folded text, old row
        keys.reserve(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i)
            keys.emplace_back(m_rows[i].cells.at(column - 1).toCaseFolded(), int(i));
        std::stable_sort(keys.begin(), keys.end(), [&](const auto &a, const auto &b) {
            // Empty texts go last in both directions: "", "bob", "ann" becomes "ann", "bob", ""
            // ascending and "bob", "ann", "" descending. Two empty texts count as equal.
            if (a.first.isEmpty() || b.first.isEmpty())
                return !a.first.isEmpty() && b.first.isEmpty();
            const int c = QString::localeAwareCompare(a.first, b.first);
            return m_descending ? c > 0 : c < 0;
        });
        std::vector<Row> sorted;
        sorted.reserve(m_rows.size());
        // Every old row number occurs once in keys, so no row is moved from twice.
        for (const auto &key : keys)
            sorted.push_back(std::move(m_rows[size_t(key.second)]));
        m_rows = std::move(sorted);
    }
    // Must be rebuilt before rowOfSlot() is used below, or the persistent indexes would land on
    // the old rows.
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rowOfSlot[size_t(m_rows[i].slot)] = int(i);

    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int row = rowOfSlot(persistentSlots[size_t(i)]);
        after.append(row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int UsersModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0, as Qt expects of flat models.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int UsersModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FirstDoorColumn + m_doors.count();
}

QVariant UsersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // The column is not checked above because text() returns an empty string for one out of
        // range.
        return text(index.row(), index.column());
    case Qt::FontRole:
        return m_font;
    default:
        return {};
    }
}

QVariant UsersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NoColumn:
        return u"No"_s;
    case NameColumn:
        return u"Name"_s;
    case CodeColumn:
        return u"Code"_s;
    default:
        if (section - FirstDoorColumn < m_doors.count())
            return m_doors.columns().at(section - FirstDoorColumn).caption;
        return {};
    }
}

} // namespace kvr
