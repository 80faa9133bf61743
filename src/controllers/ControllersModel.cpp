/*
 * Presents the site's controller slots as a sortable table without copying them. Sorting
 * rearranges only a row-to-slot map, so the site data keeps its order and every lookup goes from
 * row to slot first. Cell texts are read live, and after a slot is edited the owner has to call
 * refreshSlot to repaint it or resort to move it.
 */
#include "controllers/ControllersModel.h"

#include "controllers/ControllerTypes.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace kvr {

ControllersModel::ControllersModel(const SiteData &site, const QFont &font, QObject *parent)
    : QAbstractTableModel(parent), m_site(site), m_font(font)
{
    // The map must stay a permutation of all slots; sorting and rowOf rely on each slot being
    // there once.
    std::iota(m_slots.begin(), m_slots.end(), 0);
}

int ControllersModel::slotAt(int row) const
{
    return row >= 0 && row < ControllerCount ? m_slots[size_t(row)] : -1;
}

int ControllersModel::rowOf(int slot) const
{
    const auto *at = std::find(m_slots.begin(), m_slots.end(), slot);
    return at == m_slots.end() ? -1 : int(at - m_slots.begin());
}

QString ControllersModel::text(int row, int column) const
{
    const int slot = slotAt(row);
    if (slot < 0)
        return {};
    const ControllerStruct &c = m_site.Controllers[size_t(slot)];
    // A damaged type is treated as 0, which also blanks both door names.
    const int type = ControllerTypes::normalised(c.Type);
    switch (column) {
    case NoColumn:
        return QString::number(slot + 1);
    case TypeColumn:
        return ControllerTypes::name(type);
    case Door1Column:
        return type != 0 ? c.Door1Name : QString();
    case Door2Column:
        return ControllerTypes::twoDoors(type) ? c.Door2Name : QString();
    default:
        return {};
    }
}

void ControllersModel::refreshSlot(int slot)
{
    const int row = rowOf(slot);
    if (row >= 0)
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void ControllersModel::sortBy(int column)
{
    // The model starts out sorted by number ascending, so a first click on "No" already reverses
    // it.
    if (column == m_sortColumn)
        sort(column, m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    else
        sort(column, Qt::AscendingOrder);
}

void ControllersModel::resort()
{
    sort(m_sortColumn, m_sortOrder);
}

void ControllersModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Texts are gathered up front and indexed by slot, because the comparison receives slot
    // numbers while the rows are being moved.
    std::array<QString, ControllerCount> texts; // by slot
    for (int row = 0; row < ControllerCount; ++row)
        texts[size_t(m_slots[size_t(row)])] = text(row, column);
    auto less = [&](int a, int b) {
        const int c = column == NoColumn ? a - b : collator.compare(texts[size_t(a)], texts[size_t(b)]);
        // Descending tests c > 0 rather than negating "less", so equal texts still compare as
        // equal and the stable sort keeps their present order.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    };

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes, such as a view's selection, must follow their slot. The slots are noted
    // before the sort and looked up after it: if slot 5 moves from row 5 to row 0, its index moves
    // to row 0 too.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> persistentSlots;
    for (const QModelIndex &idx : before)
        persistentSlots.push_back(slotAt(idx.row()));
    std::stable_sort(m_slots.begin(), m_slots.end(), less);
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(rowOf(persistentSlots[size_t(i)]), before[i].column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ControllersModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0.
    return parent.isValid() ? 0 : ControllerCount;
}

int ControllersModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ControllersModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return text(index.row(), index.column());
    if (role == Qt::FontRole)
        return m_font;
    return {};
}

QVariant ControllersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const std::array<QString, ColumnCount> titles{u"No"_s, u"Type"_s, u"Door 1"_s, u"Door 2"_s};
    return section >= 0 && section < ColumnCount ? titles[size_t(section)] : QVariant();
}

} // namespace kvr
