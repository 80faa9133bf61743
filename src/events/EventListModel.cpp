/*
 * Holds event rows for a table view and answers its queries by role. append() works out the date
 * text, colour class and moment once and stores them with the event, while data() looks up font
 * and colours in the shared AppState at each call. A change there therefore needs only
 * refreshAppearance(), not new rows.
 */
#include "events/EventListModel.h"

#include "common/AppState.h"
#include "common/ColourRef.h"
#include "events/EventKinds.h"

#include <QColor>
#include <QLocale>

namespace kvr {

EventListModel::EventListModel(const AppState &state, QObject *parent)
    : QAbstractTableModel(parent), m_state(state)
{
}

// The date follows the system's short format, but the time is fixed at 24 hours with two digits
// each: 9:05:07 becomes 09:05:07.
QString EventListModel::dateTimeText(const QDateTime &localMoment)
{
    const QTime t = localMoment.time();
    return QLocale::system().toString(localMoment.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           QStringLiteral("%1:%2:%3")
               .arg(t.hour(), 2, 10, QLatin1Char('0'))
               .arg(t.minute(), 2, 10, QLatin1Char('0'))
               .arg(t.second(), 2, 10, QLatin1Char('0'));
}

bool EventListModel::append(const EventStruct &event, const QDateTime &localMoment)
{
    if (!localMoment.isValid())
        return false;
    // Makes room before inserting: at a limit of 200 with 200 rows, the oldest goes and the new
    // one becomes row 199.
    if (m_rowLimit > 0 && int(m_rows.size()) >= m_rowLimit) {
        beginRemoveRows({}, 0, 0);
        m_rows.pop_front();
        endRemoveRows();
    }
    // Taken after the removal, which shifts the row numbers.
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.push_back(
        {event, dateTimeText(localMoment), colourClassOfKind(event.Kind), localMoment.toSecsSinceEpoch()});
    endInsertRows();
    return true;
}

void EventListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void EventListModel::refreshAppearance()
{
    // An empty list has no first or last cell to name in the signal.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

int EventListModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int EventListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EventListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row &r = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case DateTimeColumn:
            return r.dateTime;
        case EventColumn:
            return r.event.EventText;
        case ActionColumn:
            return r.event.ActionText;
        case ControllerColumn:
            return controllerText(r.event.Kind, r.event.Controller);
        case DoorColumn:
            return r.event.DoorText;
        }
        return {};
    case Qt::ForegroundRole:
        return foreground(m_state, r.colourClass, index.column());
    case Qt::FontRole:
        return m_state.DisplayFont;
    case ColourClassRole:
        return r.colourClass;
    case MomentRole:
        return r.moment;
    default:
        return {};
    }
}

QVariant EventListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section >= 0 && section < ColumnCount ? caption(section) : QVariant();
}

QString EventListModel::caption(int column)
{
    static const char *const captions[] = {"Date & Time", "Event", "Action", "Controller", "Door"};
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(captions[column]) : QString();
}

// Classes outside 2 to 7 are drawn as NormalColour, so a 0 or a 9 still gets a colour.
QVariant EventListModel::foreground(const AppState &state, int colourClass, int column)
{
    // The date column keeps the main text colour unless the operator asked
    // for it in the event's colour.
    if (colourClass < 2 || colourClass > 7)
        colourClass = NormalColour;
    if (column == DateTimeColumn && !state.DateTimeInColour)
        return colourFromRef(state.Colours[MainTextColour]);
    return colourFromRef(state.Colours[size_t(colourClass)]);
}

QString EventListModel::controllerText(uint8_t kind, uint8_t controller)
{
    // Kinds from 200 up come from no controller and leave the column empty. Others count from 1 on
    // screen: stored 0 shows as "1".
    return kind >= LoggerEventKind ? QString() : QString::number(controller + 1);
}

} // namespace kvr
