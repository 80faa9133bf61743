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
        if (m_blocks.empty() || m_blocks.back().size() == BlockRows) {
            m_blocks.emplace_back();
            // Only a first block grows as rows come: a list of a few rows
            // takes no whole block, and a long one moves no rows.
            if (m_blocks.size() > 1)
                m_blocks.back().reserve(BlockRows);
        }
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

void FoundRows::mergeRuns(size_t first, size_t middle, size_t last, std::vector<Row> &buffer)
{
    // Rows of the left run not later than the right run's first, and rows
    // of the right run not earlier than the left run's last, stay where
    // they are.
    while (first < middle && row(first).moment <= row(middle).moment)
        ++first;
    while (last > middle && row(last - 1).moment >= row(middle - 1).moment)
        --last;
    if (first == middle || last == middle)
        return;
    // The shorter run goes into the buffer; of equal moments the left run's
    // row comes first.
    if (middle - first <= last - middle) {
        buffer.clear();
        for (size_t i = first; i < middle; ++i)
            buffer.push_back(row(i));
        size_t out = first;
        size_t right = middle;
        size_t left = 0;
        while (left < buffer.size() && right < last) {
            if (row(right).moment < buffer[left].moment)
                rowAt(out++) = row(right++);
            else
                rowAt(out++) = buffer[left++];
        }
        while (left < buffer.size())
            rowAt(out++) = buffer[left++];
    } else {
        buffer.clear();
        for (size_t i = middle; i < last; ++i)
            buffer.push_back(row(i));
        size_t out = last;
        size_t left = middle;
        size_t right = buffer.size();
        while (right > 0 && left > first) {
            if (row(left - 1).moment > buffer[right - 1].moment)
                rowAt(--out) = row(--left);
            else
                rowAt(--out) = buffer[--right];
        }
        while (right > 0)
            rowAt(--out) = buffer[--right];
    }
}

void FoundRows::sortByMoment()
{
    // Where each run in time order starts, as the rows lie: a search gives
    // few (the month files, then the days), each file already in order.
    std::vector<size_t> starts{0};
    for (size_t i = 1; i < m_size; ++i) {
        if (row(i).moment < row(i - 1).moment)
            starts.push_back(i);
    }
    // Neighbouring runs merged in place, pair by pair, until one is left;
    // the buffer holds the shorter run of a pair, not a copy of all rows.
    std::vector<Row> buffer;
    while (starts.size() > 1) {
        std::vector<size_t> merged;
        for (size_t r = 0; r < starts.size(); r += 2) {
            merged.push_back(starts[r]);
            if (r + 1 < starts.size())
                mergeRuns(starts[r], starts[r + 1], r + 2 < starts.size() ? starts[r + 2] : m_size, buffer);
        }
        starts = std::move(merged);
    }
}

size_t FoundRows::approximateBytes() const
{
    size_t bytes = m_blocks.capacity() * sizeof(std::vector<Row>);
    for (const std::vector<Row> &block : m_blocks)
        bytes += block.capacity() * sizeof(Row);
    return bytes + m_shapes.capacity() * sizeof(Shape) + m_shapeIndex.size() * (sizeof(Shape) + 16);
}

} // namespace kvr
