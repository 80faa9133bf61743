#pragma once
#include "history/EventFilter.h"
#include "history/FoundEvents.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <functional>

namespace kvr {

// What a search looks for: the log folder, the period as the operator
// entered it (local date and time, whole minutes) and the filter.
struct SearchRequest {
    QString folder; // with a trailing separator
    QDateTime from; // its second is taken as 0
    QDateTime to;   // its second is taken as 59
    EventFilter filter;
    QTimeZone zone;
    int dstOffsetMinutes = 60;
};

struct SearchOutcome {
    FoundEvents events;
    int filesToRead = 0;
    int filesRead = 0;    // opened and read to their end or to damage
    int filesDamaged = 0; // ended at a record cut short or at a read error
    qint64 recordsRead = 0;
    bool cancelled = false;
};

// The search over the stored events. Every record of every file of the
// period is looked at: records are appended in the order they were received,
// so a late or fetched-again event can lie behind newer ones, and a scan that
// stopped at the first record after the period would lose it. A record is in
// the period when the local date and time it is shown with lies between the
// entered moments, so a search inside daylight-saving time finds what the
// list shows. Missing or unreadable files are skipped; a damaged file gives
// the records before the damage. The files are scanned by one worker thread
// per core; everything else, the progress included, runs on the caller's.
class EventSearch {
public:
    // Called on the caller's thread after each file, in the order of the
    // files, with the files taken so far and the files to read; returning
    // false stops the search (the outcome says cancelled and holds the rows
    // of the files taken).
    using Progress = std::function<bool(int filesDone, int filesTotal)>;

    static SearchOutcome run(const SearchRequest &request, const Progress &progress = {});

    // The entered moments as wall-clock seconds (counted as if UTC): the
    // start at second 0, the end at second 59.
    static qint64 wallSecsOf(const QDateTime &entered, int second);
};

} // namespace kvr
