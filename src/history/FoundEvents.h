#pragma once
#include "history/FoundRows.h"
#include "history/TextPool.h"

#include <cstdint>

namespace kvr {

// The rows a search found and the texts they use.
class FoundEvents {
public:
    FoundRows rows;
    TextPool texts;

    size_t size() const { return rows.size(); }
    bool empty() const { return rows.empty(); }
    FoundEvent operator[](size_t i) const { return rows[i]; }

    // Into time order; rows of the same moment keep the order they were
    // read in (month files first, then the day files by date, each file
    // front to back).
    void sortByMoment() { rows.sortByMoment(); }

    size_t approximateBytes() const { return rows.approximateBytes() + texts.approximateBytes(); }
};

} // namespace kvr
