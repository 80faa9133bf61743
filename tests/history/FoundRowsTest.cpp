#include "history/FoundRows.h"

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace kvr {
namespace {

FoundEvent eventAt(qint64 moment, uint32_t tag)
{
    // Twelve kinds of row besides the tag, as a site has a few doors and
    // actions.
    const uint32_t k = tag % 12;
    FoundEvent e;
    e.moment = moment;
    e.wallSecs = moment + (k % 3 == 0 ? 7200 : 3600);
    e.eventText = tag; // the row's place before the sort
    e.actionText = k % 5;
    e.doorText = 70000 + k % 7;
    e.controller = uint8_t(k % 9);
    e.door = uint8_t(k % 2);
    e.kind = uint8_t(k);
    e.colourClass = uint8_t(k % 4);
    return e;
}

std::vector<FoundEvent> contentOf(const FoundRows &rows)
{
    return std::vector<FoundEvent>(rows.begin(), rows.end());
}

TEST(FoundRowsTest, EveryFieldComesBackAcrossBlocks)
{
    // Past two blocks, with every field and both signs of the offset.
    const size_t count = 2 * FoundRows::BlockRows + 17;
    std::vector<FoundEvent> events;
    FoundRows rows;
    for (size_t i = 0; i < count; ++i) {
        FoundEvent e = eventAt(1'700'000'000 + qint64(i), uint32_t(i));
        if (i % 11 == 0)
            e.wallSecs = e.moment - 18000;
        events.push_back(e);
        rows.push_back(e);
    }
    ASSERT_EQ(rows.size(), count);
    EXPECT_EQ(contentOf(rows), events);
    EXPECT_LE(rows.shapeCount(), 24u) << "shapes are shared, not one per row";

    rows.resize(FoundRows::BlockRows - 1);
    EXPECT_EQ(rows.size(), FoundRows::BlockRows - 1);
    EXPECT_EQ(rows[FoundRows::BlockRows - 2], events[FoundRows::BlockRows - 2]);
    rows.resize(FoundRows::BlockRows + 1);
    EXPECT_EQ(rows[FoundRows::BlockRows], FoundEvent{}) << "added rows are empty";

    rows = {events[5], events[3]};
    EXPECT_EQ(contentOf(rows), (std::vector<FoundEvent>{events[5], events[3]}));
}

// The sort must give what a stable sort of the rows as they lie gives,
// whatever the runs: rows of one moment keep their order, also across the
// runs and the blocks the merge frees as it goes.
TEST(FoundRowsTest, SortIsStableForAnyRuns)
{
    struct Case {
        const char *name;
        size_t count;
        std::function<qint64(size_t i, std::mt19937 &random)> moment;
    };
    const qint64 base = 1'600'000'000;
    const size_t big = 2 * FoundRows::BlockRows + 1000;
    const Case cases[] = {
        {"in order", big, [&](size_t i, std::mt19937 &) { return base + qint64(i / 3); }},
        {"backwards", 5000, [&](size_t i, std::mt19937 &) { return base - qint64(i / 2); }},
        {"month files before the days", big,
         [&](size_t i, std::mt19937 &) {
             // A short run over the whole period, then the long one: equal
             // moments in both.
             return i < 300 ? base + qint64(i) * 600 : base + qint64(i - 300) * 2;
         }},
        {"late records in every day", big,
         [&](size_t i, std::mt19937 &) { return base + qint64(i) * 40 - (i % 500 == 499 ? 3000 : 0); }},
        {"few moments in random order", big,
         [&](size_t, std::mt19937 &random) { return base + qint64(random() % 50); }},
        {"many short runs", 40000, [&](size_t i, std::mt19937 &) { return base + qint64(i % 7) * 10; }},
    };
    for (const Case &c : cases) {
        std::mt19937 random(7);
        std::vector<FoundEvent> want;
        FoundRows rows;
        for (size_t i = 0; i < c.count; ++i) {
            const FoundEvent e = eventAt(c.moment(i, random), uint32_t(i));
            want.push_back(e);
            rows.push_back(e);
        }
        std::stable_sort(want.begin(), want.end(),
                         [](const FoundEvent &a, const FoundEvent &b) { return a.moment < b.moment; });
        rows.sortByMoment();
        ASSERT_EQ(rows.size(), want.size()) << c.name;
        const std::vector<FoundEvent> got = contentOf(rows);
        const auto firstWrong = std::mismatch(got.begin(), got.end(), want.begin()).first;
        EXPECT_TRUE(firstWrong == got.end()) << c.name << ": row " << (firstWrong - got.begin());
    }
}

} // namespace
} // namespace kvr
