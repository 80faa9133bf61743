#include "history/EventSearch.h"

#include "events/EventKinds.h"
#include "events/EventStruct.h"
#include "events/LogFileSelection.h"
#include "history/LocalTimeCache.h"
#include "history/LogFileReader.h"

#include <QFile>

#include <vector>

namespace kvr {

namespace {

constexpr uint32_t NoText = ~uint32_t(0);

// Whether each pooled text holds the name: worked out once per distinct
// text, not once per record.
class NameCache {
public:
    explicit NameCache(const EventFilter &filter) : m_filter(filter) {}
    bool matches(const TextPool &pool, uint32_t index)
    {
        if (index >= m_known.size())
            m_known.resize(pool.size(), Unknown);
        if (m_known[index] == Unknown)
            m_known[index] = m_filter.nameMatches(pool.text(index)) ? Yes : No;
        return m_known[index] == Yes;
    }

private:
    enum State : uint8_t { Unknown, Yes, No };
    const EventFilter &m_filter;
    std::vector<State> m_known;
};

} // namespace

qint64 EventSearch::wallSecsOf(const QDateTime &entered, int second)
{
    const QTime t = entered.time();
    return QDateTime(entered.date(), QTime(t.hour(), t.minute(), second), QTimeZone::utc())
        .toSecsSinceEpoch();
}

SearchOutcome EventSearch::run(const SearchRequest &request, const Progress &progress)
{
    SearchOutcome out;
    const qint64 first = wallSecsOf(request.from, 0);
    const qint64 last = wallSecsOf(request.to, 59);
    const EventFilter &filter = request.filter;

    const QStringList paths = LogFileSelection::existingPaths(
        request.folder,
        LogFileSelection::namesFor(request.from.date(), request.to.date(), filter.wantsSoftwareEvents()));
    out.filesToRead = int(paths.size());

    LocalTimeCache times(request.zone, request.dstOffsetMinutes);
    NameCache nameCache(filter);
    int filesDone = 0;
    FoundEvents &found = out.events;
    RawEventRecord record;
    LocalTimeCache::Moment moment;

    for (const QString &path : paths) {
        // The month files of the software events end in "00".
        const bool monthFile = path.endsWith(QLatin1String("00.KVR"), Qt::CaseInsensitive);
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            LogFileReader reader(file);
            while (reader.next(record)) {
                ++out.recordsRead;
                if (!times.convert(record.Time, moment))
                    continue;
                if (moment.wallSecs < first || moment.wallSecs > last)
                    continue;
                uint32_t eventText = NoText;
                if (!monthFile) {
                    const bool shown = filter.passes(record.Kind, record.Controller, record.Door, [&] {
                        eventText = found.texts.intern(record.EventText);
                        return nameCache.matches(found.texts, eventText);
                    });
                    if (!shown)
                        continue;
                }
                if (eventText == NoText)
                    eventText = found.texts.intern(record.EventText);
                FoundEvent row;
                row.moment = moment.utcSecs;
                row.wallSecs = moment.wallSecs;
                row.eventText = eventText;
                row.actionText = found.texts.intern(record.ActionText);
                row.doorText = found.texts.intern(record.DoorText);
                row.controller = record.Controller;
                row.door = record.Door;
                row.kind = record.Kind;
                row.colourClass = uint8_t(colourClassOfKind(record.Kind));
                found.rows.push_back(row);
            }
            ++out.filesRead;
            if (reader.damaged())
                ++out.filesDamaged;
        }
        ++filesDone;
        if (progress && !progress(filesDone, out.filesToRead)) {
            out.cancelled = true;
            break;
        }
    }
    found.sortByMoment();
    return out;
}

} // namespace kvr
