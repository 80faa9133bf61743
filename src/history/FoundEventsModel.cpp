/*
 * Presents found events as a table whose strings are made only when a cell is asked for. A row
 * holds its moment, the index of its event text and the index of a shape; the shape, which many
 * rows can share, holds the action, door, controller, colour class and wall-clock offset. data()
 * and the saved listing both go through cellText, so they show the same texts. The const methods
 * share a one-day date cache, so they must not run on several threads at once.
 */
#include "history/FoundEventsModel.h"

#include "common/AppState.h"

#include <QLocale>

#include <algorithm>
#include <vector>

namespace kvr {

namespace {

// C++ division rounds toward zero, which would put moments before 1970 on the wrong day. Here -1 /
// 86400 gives -1, so second -1 becomes 23:59:59 of the day before.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

// The model takes over the events but only refers to state, which must outlive it.
FoundEventsModel::FoundEventsModel(const AppState &state, FoundEvents events, QObject *parent)
    : QAbstractTableModel(parent), m_state(state), m_events(std::move(events))
{
}

QString FoundEventsModel::dateTimeText(int row) const
{
    const FoundRows::Row &r = m_events.rows.row(size_t(row));
    // The shape's offset turns the moment into local wall-clock seconds. Moment 86390 with offset
    // 3600 gives 89990: day 1, second 3590, shown as 00:59:50 on 2 January 1970.
    const qint64 wall = qint64(r.moment) + m_events.rows.shape(r.shape).wallOffset;
    const qint64 day = floorDiv(wall, 86400);
    const int secs = int(wall - day * 86400);
    // Rows in time order mostly share the day of the row before, so the costly locale formatting
    // runs about once per day instead of once per row.
    if (day != m_cachedDay) {
        m_cachedDay = day;
        m_cachedDate = QLocale::system().toString(QDate(1970, 1, 1).addDays(day), QLocale::ShortFormat);
    }
    QString text;
    // Nine more characters: the blank and hh:mm:ss.
    text.reserve(m_cachedDate.size() + 9);
    const auto two = [&text](int v) {
        text.append(QChar(u'0' + v / 10));
        text.append(QChar(u'0' + v % 10));
    };
    text.append(m_cachedDate);
    text.append(QLatin1Char(' '));
    two(secs / 3600);
    text.append(QLatin1Char(':'));
    two(secs / 60 % 60);
    text.append(QLatin1Char(':'));
    two(secs % 60);
    return text;
}

// The row must be in range, as data() checks before calling; an unknown column gives an empty
// text.
QString FoundEventsModel::cellText(int row, int column) const
{
    const FoundRows::Row &r = m_events.rows.row(size_t(row));
    const FoundRows::Shape &s = m_events.rows.shape(r.shape);
    switch (column) {
    case EventListModel::DateTimeColumn:
        return dateTimeText(row);
    case EventListModel::EventColumn:
        return m_events.texts.text(r.eventText);
    case EventListModel::ActionColumn:
        return m_events.texts.text(s.actionText);
    case EventListModel::ControllerColumn:
        return EventListModel::controllerText(s.kind, s.controller);
    case EventListModel::DoorColumn:
        return m_events.texts.text(s.doorText);
    default:
        return {};
    }
}

int FoundEventsModel::widestText(int column) const
{
    const FoundRows &rows = m_events.rows;
    const size_t count = rows.size();
    int widest = 0;
    if (column == EventListModel::DateTimeColumn) {
        // The date's text changes only with the day; the time is hh:mm:ss.
        qint64 lastDay = std::numeric_limits<qint64>::min();
        for (size_t i = 0; i < count; ++i) {
            const FoundRows::Row &r = rows.row(i);
            const qint64 day = floorDiv(qint64(r.moment) + rows.shape(r.shape).wallOffset, 86400);
            // Only the first row of each run of equal days is formatted. A day that comes up again
            // later is just measured twice.
            if (day != lastDay) {
                lastDay = day;
                widest = std::max(widest, int(dateTimeText(int(i)).size()));
            }
        }
        return widest;
    }
    // Which texts and shapes the rows use; the pool may hold texts that no
    // row kept.
    std::vector<bool> used(column == EventListModel::EventColumn ? m_events.texts.size() : rows.shapeCount());
    for (size_t i = 0; i < count; ++i) {
        const FoundRows::Row &r = rows.row(i);
        // The index means a pool text for the event column and a shape for the others, matching
        // the size chosen above.
        used[column == EventListModel::EventColumn ? r.eventText : r.shape] = true;
    }
    // Each used text or shape is measured once, however many rows share it. The length counts
    // UTF-16 units, the same measure the text listing pads by.
    for (size_t u = 0; u < used.size(); ++u) {
        if (!used[u])
            continue;
        if (column == EventListModel::EventColumn) {
            widest = std::max(widest, int(m_events.texts.text(uint32_t(u)).size()));
            continue;
        }
        const FoundRows::Shape &s = rows.shape(uint32_t(u));
        switch (column) {
        case EventListModel::ActionColumn:
            widest = std::max(widest, int(m_events.texts.text(s.actionText).size()));
            break;
        case EventListModel::ControllerColumn:
            widest = std::max(widest, int(EventListModel::controllerText(s.kind, s.controller).size()));
            break;
        case EventListModel::DoorColumn:
            widest = std::max(widest, int(m_events.texts.text(s.doorText).size()));
            break;
        default:
            break;
        }
    }
    return widest;
}

void FoundEventsModel::refreshAppearance()
{
    // An empty list has no last row to build an index from. No roles are named, so views reread
    // colour and font, which data() takes from the state at each call.
    if (!m_events.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, EventListModel::ColumnCount - 1));
}

int FoundEventsModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_events.size());
}

int FoundEventsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : EventListModel::ColumnCount;
}

QVariant FoundEventsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const FoundRows::Row &r = m_events.rows.row(size_t(index.row()));
    const uint8_t colourClass = m_events.rows.shape(r.shape).colourClass;
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::ForegroundRole:
        return EventListModel::foreground(m_state, colourClass, index.column());
    case Qt::FontRole:
        return m_state.DisplayFont;
    case EventListModel::ColourClassRole:
        return int(colourClass);
    case EventListModel::MomentRole:
        // The stored moment without the wall-clock offset, unlike the displayed time.
        return qint64(r.moment);
    default:
        return {};
    }
}

QVariant FoundEventsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section >= 0 && section < EventListModel::ColumnCount ? EventListModel::caption(section)
                                                                 : QVariant();
}

} // namespace kvr
