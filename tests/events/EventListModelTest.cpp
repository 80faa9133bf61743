/*
 * Checks the event list as its view would read it: events are appended with a time, and text,
 * colour and time are read back through the model's roles. The model takes its colours from the
 * shared state, which the tests change to see the rows follow. The cases also cover the row limit
 * and events without a valid time.
 */
#include "events/EventListModel.h"
#include "common/AppState.h"
#include "common/ColourRef.h"

#include <QColor>

#include <gtest/gtest.h>

using namespace kvr;

namespace {
EventStruct event(uint8_t kind, const char *text)
{
    EventStruct e;
    e.Kind = kind;
    e.Controller = 2;
    e.EventText = QString::fromLatin1(text);
    return e;
}
// Month, day, hour, minute and second all have one digit, so missing leading zeros would show in
// the text.
const QDateTime Moment(QDate(2026, 3, 7), QTime(8, 5, 9));
} // namespace

TEST(EventListModel, KeepsTheNewestTwoHundredRows)
{
    AppState state;
    EventListModel list(state);
    list.setRowLimit(200);
    // One event more than the limit: number 0 is dropped from the front, so row 0 then holds "1"
    // and row 199 holds "200".
    for (int i = 0; i < 201; ++i)
        ASSERT_TRUE(list.append(event(1, QByteArray::number(i).constData()), Moment));
    EXPECT_EQ(list.rowCount(), 200);
    EXPECT_EQ(list.eventAt(0).EventText, QStringLiteral("1"));
    EXPECT_EQ(list.eventAt(199).EventText, QStringLiteral("200"));
}

TEST(EventListModel, RowsCarryTheirColourClassAndAreDrawnInIt)
{
    AppState state;
    EventListModel list(state);
    struct Case {
        uint8_t kind;
        int colourClass;
        bool controllerShown;
    };
    // The controller is stored as 2 and shown as 3, counted from 1. Kinds 200 and 201 leave the
    // column blank although the event carries a number.
    const Case cases[] = {{201, 4, false}, {200, 6, false}, {6, 2, true},
                          {12, 3, true},   {3, 5, true},    {1, 4, true}};
    for (const Case &c : cases)
        list.append(event(c.kind, "x"), Moment);
    for (int row = 0; row < int(std::size(cases)); ++row) {
        const Case &c = cases[row];
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(list.data(list.index(row, 0), EventListModel::ColourClassRole).toInt(), c.colourClass);
        EXPECT_EQ(list.data(list.index(row, EventListModel::ControllerColumn), Qt::DisplayRole).toString(),
                  c.controllerShown ? QStringLiteral("3") : QString());
        EXPECT_EQ(list.data(list.index(row, EventListModel::EventColumn), Qt::ForegroundRole).value<QColor>(),
                  colourFromRef(state.Colours[size_t(c.colourClass)]));
    }
    // The date column keeps the main text colour unless asked otherwise.
    EXPECT_EQ(list.data(list.index(2, 0), Qt::ForegroundRole).value<QColor>(), colourFromRef(0x000000));
    // The row is not appended again: the model must look at this setting each time it is asked for
    // a colour.
    state.DateTimeInColour = true;
    EXPECT_EQ(list.data(list.index(2, 0), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
}

TEST(EventListModel, AnEventWithoutACalendarTimeIsNotShown)
{
    AppState state;
    EventListModel list(state);
    EXPECT_FALSE(list.append(event(1, "x"), QDateTime()));
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_TRUE(list.append(event(1, "x"), Moment));
    EXPECT_TRUE(
        list.data(list.index(0, 0), Qt::DisplayRole).toString().endsWith(QStringLiteral(" 08:05:09")));
    EXPECT_EQ(list.data(list.index(0, 0), EventListModel::MomentRole).toLongLong(),
              Moment.toSecsSinceEpoch());
}
