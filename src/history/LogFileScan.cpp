/*
 * Filters the records of a log file and turns the ones kept into compact rows. scan() reads each
 * record, converts its stamp, drops it if it lies outside the period or fails the filter, and
 * stores its moment with the indexes from textOf() and shapeOf(). Those two look in this worker's
 * own maps first and take the shared lock only for something new to it. The maps and the read
 * buffer last from file to file, while the indexes they hold belong to the shared found events.
 */
#include "history/LogFileScan.h"

#include "common/Cp1252.h"
#include "events/DayFileRecord.h"
#include "events/EventKinds.h"
#include "history/LogFileReader.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace kvr {

LogFileScan::LogFileScan(Shared &shared)
    : m_shared(shared), m_times(shared.request.zone, shared.request.dstOffsetMinutes)
{
}

// The name filter is also answered here, once per distinct text and outside the lock. The returned
// reference stays good as more texts are added, because an unordered_map does not move its
// elements when it grows.
const LogFileScan::Text &LogFileScan::textOf(std::string_view bytes)
{
    const auto known = m_texts.find(bytes);
    if (known != m_texts.end())
        return known->second;
    Text text;
    {
        const std::lock_guard guard(m_shared.lock);
        text.index = m_shared.found.texts.intern(bytes);
    }
    text.nameMatches =
        m_shared.request.filter.nameMatches(cp1252::decode(bytes.data(), qsizetype(bytes.size())));
    return m_texts.emplace(std::string(bytes), text).first->second;
}

uint32_t LogFileScan::shapeOf(const RawEventRecord &record, qint64 wallOffset)
{
    // The key is the record's bytes after its event text (action and door
    // text with their lengths, which lie one after the other) behind its
    // numbers and the offset of its shown time.
    const auto offset = int32_t(wallOffset);
    // One byte back takes in the action text's length. With the lengths in the key, "AB" and "C"
    // cannot be mistaken for "A" and "BC".
    const char *texts = record.ActionText.data() - 1;
    const size_t textBytes = size_t(record.DoorText.data() + record.DoorText.size() - texts);
    m_key.resize(3 + sizeof offset + textBytes);
    m_key[0] = char(record.Controller);
    m_key[1] = char(record.Door);
    m_key[2] = char(record.Kind);
    std::memcpy(m_key.data() + 3, &offset, sizeof offset);
    std::memcpy(m_key.data() + 3 + sizeof offset, texts, textBytes);
    const auto known = m_shapes.find(std::string_view(m_key));
    if (known != m_shapes.end())
        return known->second;

    // Both texts are looked up before the lock below is taken: textOf() may take the same mutex,
    // which is not recursive, so calling it under the lock would hang the worker.
    FoundRows::Shape shape;
    shape.wallOffset = offset;
    shape.actionText = textOf(record.ActionText).index;
    shape.doorText = textOf(record.DoorText).index;
    shape.controller = record.Controller;
    shape.door = record.Door;
    shape.kind = record.Kind;
    shape.colourClass = uint8_t(colourClassOfKind(record.Kind));
    uint32_t index = 0;
    {
        const std::lock_guard guard(m_shared.lock);
        index = m_shared.found.rows.shapeOf(shape);
    }
    m_shapes.emplace(m_key, index);
    return index;
}

void LogFileScan::scan(const QString &path, FileRows &into)
{
    // The month files of the software events end in "00".
    const bool monthFile = path.endsWith(QLatin1String("00.KVR"), Qt::CaseInsensitive);
    const EventFilter &filter = m_shared.request.filter;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    into.opened = true;
    // Records are 30 to 50 bytes in the usual files; a huge foreign file
    // reserves no more than a block.
    into.rows.reserve(std::min(size_t(std::max<qint64>(0, file.size())) / 32, FoundRows::BlockRows));
    LogFileReader reader(file, m_readBuffer);
    RawEventRecord record;
    LocalTimeCache::Moment moment;
    while (reader.next(record)) {
        ++into.recordsRead;
        if (!m_times.convert(record.Time, moment))
            continue;
        if (moment.wallSecs < m_shared.first || moment.wallSecs > m_shared.last)
            continue;
        const Text *eventText = nullptr;
        // A month file skips the filter, so its records in the period are all kept. For other
        // files the text is looked up here only if the filter asks for the name, and otherwise
        // below, once the record has passed.
        if (!monthFile && !filter.passes(record.Kind, record.Controller, record.Door, [&] {
                eventText = &textOf(record.EventText);
                return eventText->nameMatches;
            }))
            continue;
        if (!eventText)
            eventText = &textOf(record.EventText);
        // Stamps run from 2015 to 2081, so their moments fit 32 bits.
        into.rows.push_back(
            {uint32_t(moment.utcSecs), eventText->index, shapeOf(record, moment.wallSecs - moment.utcSecs)});
    }
    into.damaged = reader.damaged();
    const auto earlier = [](const FoundRows::Row &a, const FoundRows::Row &b) { return a.moment < b.moment; };
    if (!std::is_sorted(into.rows.begin(), into.rows.end(), earlier))
        std::stable_sort(into.rows.begin(), into.rows.end(), earlier);
}

} // namespace kvr
