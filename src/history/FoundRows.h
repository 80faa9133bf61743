#pragma once
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace kvr {

// One found event as the lists see it: its moments, its numbers and its
// texts as indexes into the pool (FoundEvents::texts).
struct FoundEvent {
    qint64 moment = 0;   // seconds since 1970: the sort key
    qint64 wallSecs = 0; // the local date and time shown, counted as if UTC
    uint32_t eventText = 0;
    uint32_t actionText = 0;
    uint32_t doorText = 0;
    uint8_t controller = 0;
    uint8_t door = 0;
    uint8_t kind = 0;
    uint8_t colourClass = 0;

    friend bool operator==(const FoundEvent &, const FoundEvent &) = default;
};

// The rows of a search, 12 bytes each: ten years of a busy site are seven
// million rows. A row keeps its moment, its event text (mostly a name) and
// the index of its shape: everything else (action, door text, numbers, the
// offset of the shown time), which few distinct rows share, is held once.
// Rows live in blocks of equal size, so appending never moves them and a
// search's rows never exist twice.
class FoundRows {
public:
    struct Row {
        uint32_t moment = 0; // seconds since 1970 (the logger's stamps end in 2081)
        uint32_t eventText = 0;
        uint32_t shape = 0;
    };
    struct Shape {
        qint64 wallOffset = 0; // wallSecs - moment
        uint32_t actionText = 0;
        uint32_t doorText = 0;
        uint8_t controller = 0;
        uint8_t door = 0;
        uint8_t kind = 0;
        uint8_t colourClass = 0;
        friend bool operator==(const Shape &, const Shape &) = default;
    };
    static constexpr int BlockBits = 16;
    static constexpr size_t BlockRows = size_t(1) << BlockBits;

    // Reads rows as FoundEvents, by value.
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = FoundEvent;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = FoundEvent;
        const_iterator(const FoundRows *rows, size_t index) : m_rows(rows), m_index(index) {}
        FoundEvent operator*() const { return (*m_rows)[m_index]; }
        const_iterator &operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_index;
            return before;
        }
        friend bool operator==(const const_iterator &, const const_iterator &) = default;

    private:
        const FoundRows *m_rows;
        size_t m_index;
    };

    FoundRows() = default;
    FoundRows(std::initializer_list<FoundEvent> events);
    FoundRows &operator=(std::initializer_list<FoundEvent> events);

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    FoundEvent operator[](size_t i) const;
    const Row &row(size_t i) const { return m_blocks[i >> BlockBits][i & (BlockRows - 1)]; }
    const Shape &shape(uint32_t index) const { return m_shapes[index]; }
    size_t shapeCount() const { return m_shapes.size(); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

    void push_back(const FoundEvent &event);
    // Empty events at moment 0 are added, or rows taken off the end.
    void resize(size_t count);
    void clear();

    // The index of a shape, added when new.
    uint32_t shapeOf(const Shape &shape);
    // Rows whose shapes came from shapeOf.
    void append(const Row *rows, size_t count);

    // Into time order; rows of the same moment keep their order. Rows
    // already in order cost one look; runs in order are merged in place.
    void sortByMoment();

    size_t approximateBytes() const;

private:
    struct ShapeHash {
        size_t operator()(const Shape &s) const;
    };
    Row &rowAt(size_t i) { return m_blocks[i >> BlockBits][i & (BlockRows - 1)]; }
    // Merges the neighbouring runs [first, middle) and [middle, last).
    void mergeRuns(size_t first, size_t middle, size_t last, std::vector<Row> &buffer);

    std::vector<std::vector<Row>> m_blocks;
    size_t m_size = 0;
    std::vector<Shape> m_shapes;
    std::unordered_map<Shape, uint32_t, ShapeHash> m_shapeIndex;
};

static_assert(sizeof(FoundRows::Row) == 12);

} // namespace kvr
