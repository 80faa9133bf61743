#pragma once
#include "events/EventStruct.h"

#include <QAbstractTableModel>
#include <QDateTime>

#include <array>
#include <cstdint>
#include <deque>

namespace kvr {

struct AppState;

// Rows of an event list: the five visible columns plus two hidden values, the
// colour class and the moment (seconds since 1970), as roles. The live list
// keeps the newest 200 rows; the events window's lists have no limit.
class EventListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { DateTimeColumn, EventColumn, ActionColumn, ControllerColumn, DoorColumn, ColumnCount };
    enum Role { ColourClassRole = Qt::UserRole + 1, MomentRole, EventRole };

    explicit EventListModel(const AppState &state, QObject *parent = nullptr);

    // 0 = no limit.
    void setRowLimit(int limit) { m_rowLimit = limit; }
    int rowLimit() const { return m_rowLimit; }

    // Appends a row for an event whose time has been converted to a local
    // moment; an invalid moment adds nothing and returns false.
    bool append(const EventStruct &event, const QDateTime &localMoment);
    void clear();
    const EventStruct &eventAt(int row) const { return m_rows[size_t(row)].event; }

    // Colours or font changed: every cell repaints.
    void refreshAppearance();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QString dateTimeText(const QDateTime &localMoment);
    // The drawing and column rules both event lists share.
    static QVariant foreground(const AppState &state, int colourClass, int column);
    static QString controllerText(uint8_t kind, uint8_t controller);
    static QString caption(int column);

private:
    struct Row {
        EventStruct event;
        QString dateTime;
        int colourClass = 4;
        qint64 moment = 0;
    };
    const AppState &m_state;
    std::deque<Row> m_rows;
    int m_rowLimit = 0;
};

} // namespace kvr
