#include "history/FoundEvents.h"

#include <algorithm>

namespace kvr {

void FoundEvents::sortByMoment()
{
    // The day files come in date order and most files are in time order
    // already, so the check is usually all the work there is.
    const auto earlier = [](const FoundEvent &a, const FoundEvent &b) { return a.moment < b.moment; };
    if (!std::is_sorted(rows.begin(), rows.end(), earlier))
        std::stable_sort(rows.begin(), rows.end(), earlier);
}

} // namespace kvr
