#pragma once
#include "site/SiteData.h"

#include <QAbstractTableModel>
#include <QFont>

#include <vector>

namespace kvr {

struct AppState;

// The rows of the operators window: one per operator, columns "No", "Name",
// "Level". It keeps no data of its own beyond the link from a row to its
// operator; names are masked by the level rule of the logged-in operator.
// Sorting follows the window's rules (header click: ascending, same header
// again: reverse; empty texts last in both directions) and moves persistent
// indexes, so a view's selection stays on the same operator.
class OperatorsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NoColumn, NameColumn, LevelColumn, ColumnCount };

    OperatorsModel(AppState &state, SiteData &site, QObject *parent = nullptr);

    // One row per operator in list order; the sort state goes back to "No",
    // ascending.
    void rebuild();

    Operator *operatorAt(int row) const;
    int rowOf(const Operator *op) const;
    QString text(int row, int column) const;

    // A row's operator was edited: its name and level are shown again.
    void refreshRow(int row);
    // A row for an operator just appended to the list; returns its row.
    int appendRow(Operator *op);
    // Removes the row (the operator must already be gone from the list or be
    // about to go) and renumbers every row by its operator's position.
    void removeOperatorRow(int row);

    // Header click: the same column reverses the order, another one sorts
    // ascending by it.
    void sortBy(int column);
    // F5: sort again by the current column and order.
    void resort();
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    void sort(int column, Qt::SortOrder order) override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        Operator *op = nullptr;
        int no = 0;
        QString name;
        QString level;
    };
    void fill(Row &row) const;
    void renumber();

    AppState &m_state;
    SiteData &m_site;
    std::vector<Row> m_rows;
    int m_sortColumn = NoColumn;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace kvr
