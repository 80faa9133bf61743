// The search scans its files on several threads; the rows must still come
// out as one reader going through the files in order would give them after
// a stable sort, also when the search is stopped part way.
#include "history/EventSearch.h"

#include "SearchTestLogs.h"
#include "history/LocalTimeCache.h"

#include <QFile>

#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

using test::SearchTestLogs;

struct Row {
    QString text;
    qint64 moment = 0;
    qint64 wallSecs = 0;
    friend bool operator==(const Row &, const Row &) = default;
};

void PrintTo(const Row &row, std::ostream *os)
{
    *os << row.text.toStdString() << " @" << row.moment;
}

class EventSearchOrderTest : public ::testing::Test {
protected:
    EventSearchOrderTest()
    {
        // Three months over the change to summer time: every day file has
        // records out of order, records of the same second (also of the
        // same second as a software event in the month file), and each
        // text names its file and place, so any change of order shows.
        std::mt19937 random(2024);
        for (QDate day(2024, 3, 1); day <= QDate(2024, 5, 31); day = day.addDays(1)) {
            const bool summer = day > QDate(2024, 3, 31);
            int previous = 0;
            for (int i = 0; i < 30; ++i) {
                int second = 600 + i * 2500 + int(random() % 100);
                if (i % 7 == 6)
                    second -= 20000; // fetched late
                if (i % 5 == 4 || i % 9 == 8)
                    second = previous; // the second of the record before
                second = std::clamp(second, 0, 86399 - 3600);
                previous = second;
                const uint32_t stamp = SearchTestLogs::stamp(
                    day.year(), day.month(), day.day(), second / 3600, second / 60 % 60, second % 60, summer);
                const QString text = u"%1 #%2"_s.arg(day.toString(u"MMdd"_s)).arg(i);
                logs.add(
                    SearchTestLogs::event(stamp, i % 3 == 0 ? 12 : 1, text, uint8_t(i % 4), uint8_t(i % 2)));
                if (i % 10 == 4)
                    logs.add(SearchTestLogs::event(stamp, SoftwareEventKind, u"software "_s + text));
            }
        }
    }

    SearchRequest request() const
    {
        SearchRequest r;
        r.folder = logs.folder();
        r.from = QDateTime(QDate(2024, 3, 3), QTime(8, 0));
        r.to = QDateTime(QDate(2024, 5, 29), QTime(17, 30));
        r.filter.doors.fill(true);
        r.zone = logs.zone();
        r.dstOffsetMinutes = 60;
        return r;
    }

    QStringList paths(const SearchRequest &r) const
    {
        return LogFileSelection::existingPaths(r.folder,
                                               LogFileSelection::namesFor(r.from.date(), r.to.date(), true));
    }

    // One file after the other, record by record, then a stable sort.
    std::vector<Row> expected(const SearchRequest &r, qsizetype files) const
    {
        const qint64 first = EventSearch::wallSecsOf(r.from, 0);
        const qint64 last = EventSearch::wallSecsOf(r.to, 59);
        std::vector<Row> rows;
        for (const QString &path : paths(r).mid(0, files)) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            EventStruct e;
            while (DayFileRecord::read(file, e)) {
                bool valid = false;
                const LocalTimeCache::Moment m =
                    LocalTimeCache::exact(e.Time, r.zone, r.dstOffsetMinutes, valid);
                if (valid && m.wallSecs >= first && m.wallSecs <= last)
                    rows.push_back({e.EventText, m.utcSecs, m.wallSecs});
            }
        }
        std::stable_sort(rows.begin(), rows.end(),
                         [](const Row &a, const Row &b) { return a.moment < b.moment; });
        return rows;
    }

    static std::vector<Row> found(const SearchOutcome &out)
    {
        std::vector<Row> rows;
        for (const FoundEvent &e : out.events.rows)
            rows.push_back({out.events.texts.text(e.eventText), e.moment, e.wallSecs});
        return rows;
    }

    SearchTestLogs logs;
};

TEST_F(EventSearchOrderTest, RowsInTheOrderOfOneReaderAfterAStableSort)
{
    const SearchRequest r = request();
    const std::vector<Row> want = expected(r, -1);
    ASSERT_GT(want.size(), 2000u);
    ASSERT_FALSE(
        std::is_sorted(want.begin(), want.end(), [](const Row &a, const Row &b) { return a.text < b.text; }));
    // Several times: the workers finish their files in a different order
    // each time.
    for (int run = 0; run < 5; ++run) {
        std::vector<int> progress;
        const SearchOutcome out = EventSearch::run(r, [&](int done, int) {
            progress.push_back(done);
            return true;
        });
        const std::vector<Row> got = found(out);
        ASSERT_EQ(got.size(), want.size()) << "run " << run;
        const auto wrong = std::mismatch(got.begin(), got.end(), want.begin());
        ASSERT_TRUE(wrong.first == got.end())
            << "run " << run << ", row " << (wrong.first - got.begin()) << ": "
            << wrong.first->text.toStdString() << " instead of " << wrong.second->text.toStdString();
        EXPECT_EQ(out.filesRead, out.filesToRead);
        EXPECT_EQ(int(progress.size()), out.filesToRead);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()) && progress.back() == out.filesToRead)
            << "the progress counts the files up one by one";
    }
}

TEST_F(EventSearchOrderTest, AStopKeepsExactlyTheFilesTakenSoFar)
{
    const SearchRequest r = request();
    const int total = int(paths(r).size());
    ASSERT_GT(total, 60);
    for (const int stopAt : {1, 2, 40, total - 1}) {
        int calls = 0;
        const SearchOutcome out = EventSearch::run(r, [&](int done, int filesTotal) {
            ++calls;
            EXPECT_EQ(filesTotal, total);
            return done < stopAt;
        });
        EXPECT_TRUE(out.cancelled);
        EXPECT_EQ(calls, stopAt);
        EXPECT_EQ(out.filesRead, stopAt);
        EXPECT_EQ(found(out), expected(r, stopAt)) << "stopped after " << stopAt << " files";
    }
    // And the next search finds everything again.
    EXPECT_EQ(found(EventSearch::run(r)), expected(r, -1));
}

} // namespace
} // namespace kvr
