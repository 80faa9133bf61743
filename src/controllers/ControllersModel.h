#pragma once
#include "site/SiteData.h"

#include <QAbstractTableModel>
#include <QFont>

#include <array>

namespace kvr {

// The rows of the controllers window: one per slot, columns "No", "Type",
// "Door 1", "Door 2". A slot without a controller shows no door names; a
// one-door controller shows only door 1. Sorting: a header click sorts
// ascending, the same header again reverses; "No" compares slot numbers, the
// other columns their texts without regard to case.
class ControllersModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NoColumn, TypeColumn, Door1Column, Door2Column, ColumnCount };

    ControllersModel(const SiteData &site, const QFont &font, QObject *parent = nullptr);

    int slotAt(int row) const; // 0..7, or -1
    int rowOf(int slot) const;
    QString text(int row, int column) const;
    // A slot changed: its type and door columns are shown again.
    void refreshSlot(int slot);

    void sortBy(int column);
    void resort();
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    void sort(int column, Qt::SortOrder order) override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const SiteData &m_site;
    QFont m_font;
    std::array<int, ControllerCount> m_slots{}; // row -> slot
    int m_sortColumn = NoColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace kvr
