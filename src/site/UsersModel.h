#pragma once
#include "site/DoorColumns.h"
#include "site/SiteData.h"

#include <QAbstractTableModel>
#include <QFont>

#include <vector>

namespace kvr {

// The rows of the users window: one per user slot, columns "No", "Name",
// "Code" and one per controller door (DoorColumns). A row keeps the texts it
// shows; refreshSlot() takes them from the site data again after a change.
// Sorting follows the window's rules (UserOrder) and moves persistent
// indexes, so a view's selection stays on the same slot.
class UsersModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NoColumn, NameColumn, CodeColumn, FirstDoorColumn };

    UsersModel(SiteData &site, const QFont &font, QObject *parent = nullptr);

    const DoorColumns &doorColumns() const { return m_doors; }

    int slotAt(int row) const;  // -1 for no row
    int rowOfSlot(int slot) const;
    QString text(int row, int column) const;
    QString slotText(int slot) const { return QString::asprintf("%03d", slot); }

    // UpdateChangedUser: the slot's name, code and door cells from the site data.
    void refreshSlot(int slot);
    void refreshAll();

    // Header click: the same column reverses the order, another one sorts
    // ascending by it. F5 sorts again with the current state.
    void sortBy(int column);
    void resort();
    int sortColumn() const { return m_sortColumn; }
    bool descending() const { return m_descending; }

    // <0, 0, >0: the window's compare rule for two rows under a column.
    int compareRows(int rowA, int rowB, int column, bool descending) const;

    void sort(int column, Qt::SortOrder order) override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        int slot = 0;
        QStringList cells; // name, code, then the door cells
    };
    void fill(Row &row) const;
    int compare(const Row &a, const Row &b, int column, bool descending) const;

    SiteData &m_site;
    QFont m_font;
    DoorColumns m_doors;
    std::vector<Row> m_rows;
    std::vector<int> m_rowOfSlot;
    int m_sortColumn = NoColumn;
    bool m_descending = false;
};

} // namespace kvr
