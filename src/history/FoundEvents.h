#pragma once
#include "history/TextPool.h"

#include <cstdint>
#include <vector>

namespace kvr {

// One found event in 32 bytes: its moments, its numbers and its texts as
// indexes into the pool. A million rows stay far below the size of a
// million EventStructs with their strings.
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
};
static_assert(sizeof(FoundEvent) == 32);

// The rows a search found and the texts they use.
class FoundEvents {
public:
    std::vector<FoundEvent> rows;
    TextPool texts;

    size_t size() const { return rows.size(); }
    bool empty() const { return rows.empty(); }
    const FoundEvent &operator[](size_t i) const { return rows[i]; }

    // Into time order; rows of the same moment keep the order they were
    // read in (month files first, then the day files by date, each file
    // front to back).
    void sortByMoment();

    size_t approximateBytes() const
    {
        return rows.capacity() * sizeof(FoundEvent) + texts.approximateBytes();
    }
};

} // namespace kvr
