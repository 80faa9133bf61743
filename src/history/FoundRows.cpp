#include "history/FoundRows.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace kvr {

namespace {

uint32_t storedMoment(qint64 moment)
{
    return uint32_t(std::clamp<qint64>(moment, 0, std::numeric_limits<uint32_t>::max()));
}

} // namespace

size_t FoundRows::ShapeHash::operator()(const Shape &s) const
{
    uint64_t h = uint64_t(s.wallOffset) * 0x9E3779B97F4A7C15ull;
    h ^= (uint64_t(s.actionText) << 32 | s.doorText) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h ^= (uint64_t(s.controller) | uint64_t(s.door) << 8 | uint64_t(s.kind) << 16 |
          uint64_t(s.colourClass) << 24) +
         0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return size_t(h);
}

FoundRows::FoundRows(std::initializer_list<FoundEvent> events)
{
    *this = events;
}

FoundRows &FoundRows::operator=(std::initializer_list<FoundEvent> events)
{
    clear();
    for (const FoundEvent &e : events)
        push_back(e);
    return *this;
}

FoundEvent FoundRows::operator[](size_t i) const
{
    const Row &r = row(i);
    const Shape &s = m_shapes.empty() ? Shape{} : m_shapes[r.shape];
    FoundEvent e;
    e.moment = r.moment;
    e.wallSecs = qint64(r.moment) + s.wallOffset;
    e.eventText = r.eventText;
    e.actionText = s.actionText;
    e.doorText = s.doorText;
    e.controller = s.controller;
    e.door = s.door;
    e.kind = s.kind;
    e.colourClass = s.colourClass;
    return e;
}

uint32_t FoundRows::shapeOf(const Shape &shape)
{
    const auto found = m_shapeIndex.find(shape);
    if (found != m_shapeIndex.end())
        return found->second;
    const auto index = uint32_t(m_shapes.size());
    m_shapes.push_back(shape);
    m_shapeIndex.emplace(shape, index);
    return index;
}

void FoundRows::push_back(const FoundEvent &e)
{
    const uint32_t moment = storedMoment(e.moment);
    Shape s;
    s.wallOffset = e.wallSecs - qint64(moment);
    s.actionText = e.actionText;
    s.doorText = e.doorText;
    s.controller = e.controller;
    s.door = e.door;
    s.kind = e.kind;
    s.colourClass = e.colourClass;
    const Row r{moment, e.eventText, shapeOf(s)};
    append(&r, 1);
}

void FoundRows::append(const Row *rows, size_t count)
{
    while (count > 0) {
        if (m_blocks.empty() || m_blocks.back().size() == BlockRows)
            m_blocks.emplace_back();
        std::vector<Row> &block = m_blocks.back();
        const size_t take = std::min(count, BlockRows - block.size());
        // Grown by doubling up to the block size and never beyond it.
        if (block.size() + take > block.capacity())
            block.reserve(std::min(BlockRows, std::max(block.capacity() * 2, block.size() + take)));
        block.insert(block.end(), rows, rows + take);
        rows += take;
        count -= take;
        m_size += take;
    }
}

void FoundRows::resize(size_t count)
{
    if (count > m_size) {
        const uint32_t empty = shapeOf(Shape{});
        const Row blank{0, 0, empty};
        while (m_size < count)
            append(&blank, 1);
        return;
    }
    while (m_size > count) {
        std::vector<Row> &block = m_blocks.back();
        const size_t drop = std::min(block.size(), m_size - count);
        block.resize(block.size() - drop);
        m_size -= drop;
        if (block.empty())
            m_blocks.pop_back();
    }
}

void FoundRows::clear()
{
    m_blocks.clear();
    m_size = 0;
    m_shapes.clear();
    m_shapeIndex.clear();
}

void FoundRows::sortByMoment()
{
    // The runs in time order, as they lie.
    struct Run {
        size_t next;
        size_t end;
    };
    std::vector<Run> runs;
    size_t start = 0;
    for (size_t i = 1; i < m_size; ++i) {
        if (row(i).moment < row(i - 1).moment) {
            runs.push_back({start, i});
            start = i;
        }
    }
    if (runs.empty())
        return;
    runs.push_back({start, m_size});

    // Each block is freed once the merge has taken its last row.
    std::vector<size_t> unread(m_blocks.size());
    for (size_t b = 0; b < m_blocks.size(); ++b)
        unread[b] = m_blocks[b].size();

    // A heap of the runs by their next row's moment; of equal moments the
    // earlier run comes first, which keeps the sort stable.
    const auto later = [&](size_t a, size_t b) {
        const uint32_t ma = row(runs[a].next).moment;
        const uint32_t mb = row(runs[b].next).moment;
        return ma != mb ? ma > mb : a > b;
    };
    std::vector<size_t> heap(runs.size());
    for (size_t r = 0; r < runs.size(); ++r)
        heap[r] = r;
    std::make_heap(heap.begin(), heap.end(), later);

    FoundRows merged;
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        const size_t r = heap.back();
        heap.pop_back();
        Run &run = runs[r];
        // Take rows of this run as long as none of another run comes first.
        size_t stop = run.end;
        if (!heap.empty()) {
            const size_t other = heap.front();
            const uint32_t bound = row(runs[other].next).moment;
            const bool earlierRun = r < other;
            stop = run.next;
            while (stop < run.end && (row(stop).moment < bound || (earlierRun && row(stop).moment == bound)))
                ++stop;
        }
        while (run.next < stop) {
            const size_t b = run.next >> BlockBits;
            const size_t within = run.next & (BlockRows - 1);
            const size_t take = std::min(stop - run.next, m_blocks[b].size() - within);
            merged.append(m_blocks[b].data() + within, take);
            run.next += take;
            unread[b] -= take;
            if (unread[b] == 0)
                std::vector<Row>().swap(m_blocks[b]);
        }
        if (run.next < run.end) {
            heap.push_back(r);
            std::push_heap(heap.begin(), heap.end(), later);
        }
    }
    m_blocks = std::move(merged.m_blocks);
}

size_t FoundRows::approximateBytes() const
{
    size_t bytes = m_blocks.capacity() * sizeof(std::vector<Row>);
    for (const std::vector<Row> &block : m_blocks)
        bytes += block.capacity() * sizeof(Row);
    return bytes + m_shapes.capacity() * sizeof(Shape) + m_shapeIndex.size() * (sizeof(Shape) + 16);
}

} // namespace kvr
