#pragma once
#include "alarms/Alarm.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QTimeZone>

#include <vector>

class QIODevice;

namespace kvr {

class AlarmStore;
class ListPrintout;

// The alarm list's rows, newest first: Time, Kind, Controller, Door, State,
// Remark. Unacknowledged rows are drawn in the alarm colour. Also what is
// printed and exported.
class AlarmListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int Columns = 6;
    AlarmListModel(const AlarmStore &store, QTimeZone zone, QObject *parent = nullptr);

    // Unacknowledged rows are drawn in it: the live list's alarm colour.
    void setAlarmColour(const QColor &colour) { m_alarmColour = colour; }
    // Takes the store's alarms again.
    void reload();
    const Alarm &alarmAt(int row) const { return m_rows[size_t(row)]; }
    QList<qint64> unacknowledgedIds() const;

    static QString caption(int column);
    QString cellText(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The printed list under `title`, with its headings.
    ListPrintout printout(const QString &title) const;
    // The events' CSV style: a header row, RFC 4180, CR LF, UTF-8 with a
    // byte-order mark.
    [[nodiscard]] bool writeCsv(QIODevice &out) const;

private:
    const AlarmStore &m_store;
    QTimeZone m_zone;
    QColor m_alarmColour = Qt::red;
    std::vector<Alarm> m_rows;
};

} // namespace kvr
