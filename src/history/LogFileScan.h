#pragma once
#include "history/EventSearch.h"
#include "history/FoundRows.h"
#include "history/LocalTimeCache.h"

#include <QByteArray>

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QString;

namespace kvr {

struct RawEventRecord;

// What one worker of a search does: the records of one log file at a time
// into rows, in time order within the file. Each worker keeps its own
// memory of the texts and shapes it has met, so the found events' pool,
// which all workers share, is locked only for a text or shape new to it:
// a few thousand times in ten years, not once per record.
class LogFileScan {
public:
    // What the workers of one search share. `found`'s texts and shapes, and
    // its rows, change only under `lock`.
    struct Shared {
        const SearchRequest &request;
        qint64 first = 0; // the period in wall-clock seconds
        qint64 last = 0;
        FoundEvents &found;
        std::mutex lock;
    };

    struct FileRows {
        std::vector<FoundRows::Row> rows; // stably sorted by moment
        qint64 recordsRead = 0;
        bool opened = false;
        bool damaged = false; // ended at a record cut short or a read error
    };

    explicit LogFileScan(Shared &shared);

    void scan(const QString &path, FileRows &into);

private:
    struct Text {
        uint32_t index = 0;
        bool nameMatches = false;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    const Text &textOf(std::string_view bytes);
    uint32_t shapeOf(const RawEventRecord &record, qint64 wallOffset);

    Shared &m_shared;
    LocalTimeCache m_times;
    std::unordered_map<std::string, Text, Hash, std::equal_to<>> m_texts;
    std::unordered_map<std::string, uint32_t, Hash, std::equal_to<>> m_shapes;
    std::string m_key;
    QByteArray m_readBuffer;
};

} // namespace kvr
