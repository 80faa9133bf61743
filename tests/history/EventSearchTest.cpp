/*
 * Runs EventSearch over small log folders written on the spot and checks which rows come back, in
 * what order, and what the counters of the outcome say. A test adds records to logs, builds a
 * SearchRequest for that folder with request(), runs the search and compares the event texts. The
 * records must be added before the run, since the search reads them from disk. The cases cover the
 * limits of the period, records out of order, summer time, the filters, damaged files and a stop
 * part way.
 */
#include "history/EventSearch.h"

#include "SearchTestLogs.h"
#include "events/EventKinds.h"
#include "history/FoundEventsModel.h"

#include "common/AppState.h"
#include "events/DayFileRecord.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

using test::SearchTestLogs;

class EventSearchTest : public ::testing::Test {
protected:
    SearchRequest request(QDateTime from, QDateTime to, EventFilter::Mode mode = EventFilter::Mode::All)
    {
        SearchRequest r;
        r.folder = logs.folder();
        r.from = std::move(from);
        r.to = std::move(to);
        r.filter.mode = mode;
        // All doors are let through here, so a test about a filter switches off just what it
        // needs.
        r.filter.doors.fill(true);
        r.zone = logs.zone();
        // SearchTestLogs::fileOf uses the same 60 minutes to choose the file of a record. With
        // another value here, a marked record near midnight could lie in a file the search does
        // not look in.
        r.dstOffsetMinutes = 60;
        return r;
    }
    // The event texts of the found rows, in list order.
    QStringList texts(const SearchOutcome &out) const
    {
        // A row holds a number for its text, which must be looked up in the text table of the same
        // outcome.
        QStringList list;
        for (const FoundEvent &row : out.events.rows)
            list.append(out.events.texts.text(row.eventText));
        return list;
    }
    static QDateTime at(int y, int mo, int d, int h, int mi)
    {
        return QDateTime(QDate(y, mo, d), QTime(h, mi));
    }

    // GoogleTest makes a new fixture for each test, so the folder starts empty and no test changes
    // the counts of another.
    SearchTestLogs logs;
};

TEST_F(EventSearchTest, BoundarySecondsOfThePeriod)
{
    logs.add(SearchTestLogs::event(SearchTestLogs::stamp(2024, 3, 9, 23, 59, 59), 1, u"before"_s));
    logs.add(SearchTestLogs::event(SearchTestLogs::stamp(2024, 3, 10, 0, 0, 0), 1, u"first second"_s));
    logs.add(SearchTestLogs::event(SearchTestLogs::stamp(2024, 3, 11, 23, 59, 59), 1, u"last second"_s));
    logs.add(SearchTestLogs::event(SearchTestLogs::stamp(2024, 3, 12, 0, 0, 0), 1, u"after"_s));
    const SearchOutcome out = EventSearch::run(request(at(2024, 3, 10, 0, 0), at(2024, 3, 11, 23, 59)));
    EXPECT_EQ(texts(out), (QStringList{u"first second"_s, u"last second"_s}));

    // From and to are the same minute, yet the record at 23:59:59 is found: the period runs to
    // second 59 of its last minute.
    const SearchOutcome minute = EventSearch::run(request(at(2024, 3, 11, 23, 59), at(2024, 3, 11, 23, 59)));
    EXPECT_EQ(texts(minute), QStringList{u"last second"_s});
}

TEST_F(EventSearchTest, ALateAppendedRecordDoesNotHideOlderOnes)
{
    // Fetched late or again: a newer record lies before older ones.
    logs.add(SearchTestLogs::event(SearchTestLogs::stamp(2024, 5, 2, 10, 0), 1, u"ten"_s));
    logs.add(SearchTestLogs::event(SearchTestLogs::stamp(2024, 5, 2, 20, 0), 1, u"twenty"_s));
    logs.add(SearchTestLogs::event(SearchTestLogs::stamp(2024, 5, 2, 9, 0), 1, u"nine"_s));
    logs.add(SearchTestLogs::event(SearchTestLogs::stamp(2024, 5, 2, 7, 0), 1, u"seven"_s));
    logs.add(SearchTestLogs::event(SearchTestLogs::stamp(2024, 5, 2, 11, 0), 1, u"eleven"_s));
    // The file holds 10, 20, 9, 7 and 11 o'clock. A reader that stopped at 20:00, past the end of
    // the period, would lose nine and eleven. The rows come out by time, not by their place in the
    // file.
    const SearchOutcome out = EventSearch::run(request(at(2024, 5, 2, 8, 0), at(2024, 5, 2, 12, 0)));
    EXPECT_EQ(texts(out), (QStringList{u"nine"_s, u"ten"_s, u"eleven"_s}));
    // Twenty and seven are counted too, although the period leaves them out, which shows the file
    // was read to its end.
    EXPECT_EQ(out.recordsRead, 5);
}

TEST_F(EventSearchTest, DaylightSavingEventsAreFoundByTheirShownTime)
{
    // 09:30 standard time with the mark is shown as 10:30 in summer.
    logs.add(SearchTestLogs::event(SearchTestLogs::stamp(2024, 7, 10, 9, 30, 0, true), 1, u"summer"_s));
    // Late in the evening with the mark: shown after midnight, in the next day's file.
    logs.add(
        SearchTestLogs::event(SearchTestLogs::stamp(2024, 7, 10, 23, 30, 0, true), 1, u"past midnight"_s));
    EXPECT_EQ(texts(EventSearch::run(request(at(2024, 7, 10, 10, 0), at(2024, 7, 10, 10, 59)))),
              QStringList{u"summer"_s});
    // The stamp itself holds 09:30, but a search for that hour must find nothing, as the list
    // would show the row at 10:30, outside the period.
    EXPECT_TRUE(texts(EventSearch::run(request(at(2024, 7, 10, 9, 0), at(2024, 7, 10, 9, 59)))).isEmpty());
    // The mark moves 23:30 on the 10th to 00:30 on the 11th, so a search of the 11th alone has to
    // find it.
    EXPECT_EQ(texts(EventSearch::run(request(at(2024, 7, 11, 0, 0), at(2024, 7, 11, 0, 59)))),
              QStringList{u"past midnight"_s});

    AppState state;
    const SearchOutcome out = EventSearch::run(request(at(2024, 7, 10, 0, 0), at(2024, 7, 11, 23, 59)));
    FoundEventsModel model(state, out.events);
    ASSERT_EQ(model.rowCount(), 2);
    // Just the end of the cell is compared, so the test does not depend on how the date before it
    // is written.
    EXPECT_TRUE(model.cellText(0, 0).endsWith(u" 10:30:00"_s)) << model.cellText(0, 0).toStdString();
    EXPECT_TRUE(model.cellText(1, 0).endsWith(u" 00:30:00"_s));
    // MomentRole gives the real moment: 10:30 summer time in Berlin and the marked 09:30 standard
    // time are both 08:30 UTC.
    EXPECT_EQ(model.data(model.index(0, 0), EventListModel::MomentRole).toLongLong(),
              QDateTime(QDate(2024, 7, 10), QTime(10, 30), logs.zone()).toSecsSinceEpoch());
}

TEST_F(EventSearchTest, SoftwareEventsComeFromTheMonthFilesUnfiltered)
{
    logs.add(
        SearchTestLogs::event(SearchTestLogs::stamp(2024, 2, 29, 8, 0), SoftwareEventKind, u"Start"_s, 0));
    logs.add(
        SearchTestLogs::event(SearchTestLogs::stamp(2024, 2, 28, 8, 0), SoftwareEventKind, u"too early"_s));
    logs.add(
        SearchTestLogs::event(SearchTestLogs::stamp(2024, 2, 29, 9, 0), LoggerEventKind, u"logger"_s, 9));
    logs.add(SearchTestLogs::event(SearchTestLogs::stamp(2024, 2, 29, 10, 0), 1, u"door"_s));

    // No door selected at all (no controller configured).
    SearchRequest all = request(at(2024, 2, 29, 0, 0), at(2024, 2, 29, 23, 59));
    // Without doors the record of kind 1 drops out, while software and logger records stay, even
    // the logger record with controller 9.
    all.filter.doors.fill(false);
    EXPECT_EQ(texts(EventSearch::run(all)), (QStringList{u"Start"_s, u"logger"_s}));

    SearchRequest selected = all;
    selected.filter.mode = EventFilter::Mode::Selected;
    selected.filter.categories[EventFilter::Software] = false;
    const SearchOutcome withoutSoftware = EventSearch::run(selected);
    EXPECT_EQ(texts(withoutSoftware), QStringList{u"logger"_s});
    EXPECT_EQ(withoutSoftware.filesToRead, 1) << "the month file is not even opened";
    // Logger records go with the System category, so with System off and Software on, Start is the
    // one row left.
    selected.filter.categories[EventFilter::System] = false;
    selected.filter.categories[EventFilter::Software] = true;
    EXPECT_EQ(texts(EventSearch::run(selected)), QStringList{u"Start"_s});
}

TEST_F(EventSearchTest, NameFilterInModeSelected)
{
    const uint32_t t = SearchTestLogs::stamp(2024, 4, 4, 12, 0);
    logs.add(SearchTestLogs::event(t, 1, u"User #012"_s));
    // Stamps count seconds, so these records lie one second apart and the list keeps the order in
    // which they are added.
    logs.add(SearchTestLogs::event(t + 1, 5, u"User #102"_s));
    logs.add(SearchTestLogs::event(t + 2, 12, u"Invalid Code"_s));
    logs.add(SearchTestLogs::event(t + 3, 1, u"Anna #01"_s, 0, 1));
    SearchRequest r = request(at(2024, 4, 4, 0, 0), at(2024, 4, 4, 23, 59), EventFilter::Mode::Selected);
    // The spaces round the name must be dropped, or "User #012" would not match. "User #102" does
    // not contain #01 and falls out, while the record of kind 12 passes whatever the name is.
    r.filter.setName(u"  #01 "_s);
    EXPECT_EQ(texts(EventSearch::run(r)), (QStringList{u"User #012"_s, u"Invalid Code"_s, u"Anna #01"_s}));
    // Anna's record is from controller 0, door 1, which is doors[1]; the others are from door 0.
    r.filter.doors[1] = false;
    EXPECT_EQ(texts(EventSearch::run(r)), (QStringList{u"User #012"_s, u"Invalid Code"_s}));
    r.filter.setName(u"Ωmega"_s);
    EXPECT_EQ(texts(EventSearch::run(r)), QStringList{u"Invalid Code"_s});
}

TEST_F(EventSearchTest, DamagedAndForeignFilesAreReadUpToTheDamage)
{
    const EventStruct a = SearchTestLogs::event(SearchTestLogs::stamp(2024, 6, 1, 8, 0), 1, u"a"_s);
    const EventStruct b = SearchTestLogs::event(SearchTestLogs::stamp(2024, 6, 1, 9, 0), 1, u"b"_s);
    logs.add(a);
    logs.add(b);
    // A record cut inside its text at the end of the file.
    const EventStruct c = SearchTestLogs::event(SearchTestLogs::stamp(2024, 6, 1, 10, 0), 1, u"cut short"_s);
    logs.appendBytes(logs.fileOf(c), DayFileRecord::encode(c).left(12));
    // Garbage in the next day's file, an empty file the day after.
    QByteArray garbage(5000, '\xFF');
    logs.appendBytes(u"EL240602.KVR"_s, garbage);
    logs.appendBytes(u"EL240603.KVR"_s, {});
    // A folder with the name of a log file must not count as a file to read.
    QDir().mkpath(logs.folder() + u"EL240604.KVR"_s);

    const SearchOutcome out = EventSearch::run(request(at(2024, 6, 1, 0, 0), at(2024, 6, 30, 23, 59)));
    EXPECT_EQ(texts(out), (QStringList{u"a"_s, u"b"_s}));
    // The three are the file with the cut record, the garbage and the empty file. The empty one is
    // not damaged, so the damaged count is 2, and damaged files still count as read.
    EXPECT_EQ(out.filesToRead, 3);
    EXPECT_EQ(out.filesRead, 3);
    EXPECT_EQ(out.filesDamaged, 2);
}

TEST_F(EventSearchTest, NoFilesNoRowsAndCancelStops)
{
    const SearchOutcome none = EventSearch::run(request(at(2015, 1, 1, 0, 0), at(2099, 12, 31, 23, 59)));
    EXPECT_TRUE(none.events.empty());
    // Files that exist are counted, not the days of the period, so 85 years without logs give 0.
    EXPECT_EQ(none.filesToRead, 0);

    for (int d = 1; d <= 5; ++d)
        logs.add(SearchTestLogs::event(SearchTestLogs::stamp(2024, 8, d, 12, 0), 1, u"day"_s));
    int calls = 0;
    const SearchOutcome stopped =
        EventSearch::run(request(at(2024, 8, 1, 0, 0), at(2024, 8, 31, 23, 59)), [&](int done, int total) {
            ++calls;
            EXPECT_EQ(total, 5);
            // True lets the search go on. The answer is true after file 1 and false after file 2,
            // so no third call comes, and the file just reported still counts as read.
            return done < 2;
        });
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(stopped.filesRead, 2);
}

} // namespace
} // namespace kvr
