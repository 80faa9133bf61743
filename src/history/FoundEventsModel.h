#pragma once
#include "events/EventListModel.h"
#include "history/FoundEvents.h"

#include <QAbstractTableModel>

#include <limits>

namespace kvr {

struct AppState;

// The events window's list: the rows of a search with the columns, colours
// and roles of the live list (EventListModel). Texts are made when a cell is
// asked for, so a million rows cost their 12 bytes each and the pool.
class FoundEventsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Column = EventListModel::Column;

    FoundEventsModel(const AppState &state, FoundEvents events, QObject *parent = nullptr);

    const FoundEvents &events() const { return m_events; }

    // The text of one cell, as shown (and as saved, printed and exported).
    QString cellText(int row, int column) const;
    QString dateTimeText(int row) const;
    // The length of the longest cellText of a column over all rows, found
    // without making every cell's text: each distinct text and each day is
    // looked at once.
    int widestText(int column) const;

    void refreshAppearance();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const AppState &m_state;
    FoundEvents m_events;
    // Rows come in time order, so neighbouring cells mostly share a day and
    // the locale formats each date once.
    mutable qint64 m_cachedDay = std::numeric_limits<qint64>::min();
    mutable QString m_cachedDate;
};

} // namespace kvr
