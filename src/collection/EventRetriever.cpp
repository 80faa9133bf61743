#include "collection/EventRetriever.h"

#include <QMap>

#include "collection/EventDecoder.h"
#include "collection/LateBlockCopies.h"
#include "common/MainShell.h"
#include "link/LoggerChannel.h"

#include <algorithm>

namespace kvr {

namespace {

// N = 1, then the command code.
QByteArray oneByteCommand(char code)
{
    QByteArray command(1, '\x01');
    command.append(code);
    return command;
}

} // namespace

EventRetriever::EventRetriever(LoggerChannel &channel, MainShell &shell, EventDecoder &decoder,
                               LogEventFn logEvent)
    : m_channel(channel), m_shell(shell), m_decoder(decoder), m_logEvent(std::move(logEvent))
{
}

bool EventRetriever::GetNewEvents(bool quiet)
{
    const bool timerWasEnabled = m_shell.eventsTimerEnabled();
    m_shell.setEventsTimerEnabled(false);
    // A caller that already shows the busy state keeps it; we leave its
    // menus alone.
    const bool ownBusy = !quiet && !m_shell.hourglassShown();
    if (ownBusy)
        m_shell.beginBusy();

    logKeptBlocks();
    bool result = true;
    // The previous block's events, decoded (its fetches done, in their place
    // on the line) but not yet logged: they are logged while the logger
    // sends the next block.
    Decoded unlogged;
    const auto logUnlogged = [this, &unlogged] {
        // Not finished: the next block is not kept, so not acknowledged.
        (void)logDecoded(unlogged);
        unlogged = {};
    };
    for (;;) {
        QByteArray reply;
        bool late = false;
        const bool got =
            unlogged.block
                ? m_channel.sendLoggerCommandMeanwhile(oneByteCommand('F'), reply, 2, BlockTimeoutMs, &late,
                                                       logUnlogged)
                : m_channel.sendLoggerCommand(oneByteCommand('F'), reply, 2, BlockTimeoutMs, false, &late);
        if (!got) {
            result = false;
            break;
        }
        if (late && !fetchAgainWhileLate(reply, late)) {
            result = false;
            break;
        }
        const int length = reply.size() >= 2 ? (uint8_t(reply[0]) << 8 | uint8_t(reply[1])) : -1;
        if (length < 0 || length > MaxBlockData) {
            // More than the logger can hold: the block cannot be right.
            result = false;
            break;
        }
        int records = length / RecordSize;
        if (records > 0 && acknowledgeRepeat(reply, late)) {
            if (quiet)
                break;
            continue;
        }
        const QByteArray handedOut = reply;
        if (records > 0 && dropRepeatedRecords(reply, late))
            records = static_cast<int>(reply.size() - 4) / RecordSize;
        // Once acknowledged the logger forgets the block: keep it first
        // where a crash cannot take it. What cannot be kept is not
        // acknowledged; the logger hands it out again next time.
        if (m_pending && records > 0 && !m_pending->keepBlock(reply, late, handedOut)) {
            result = false;
            break;
        }
        // Acknowledge at once, before decoding (which may start transactions
        // of its own); without an answer the block may come again.
        acknowledge();
        if (records > 0) {
            PendingRecords::Block block;
            block.reply = reply;
            block.late = late;
            block.strayPending = late;
            unlogged = decodeBlock(block);
        }
        if (quiet || records == 0 || m_stopAfterBlock)
            break;
    }
    if (unlogged.block)
        logUnlogged();
    m_stopAfterBlock = false;

    if (ownBusy)
        m_shell.endBusy();
    m_shell.setEventsTimerEnabled(timerWasEnabled);
    return result;
}

bool EventRetriever::fetchAgainWhileLate(QByteArray &reply, bool &late)
{
    // Realigning on the stray byte is a guess where it sat: more than one
    // byte may come out and leave a valid record, and a wrong guess files an
    // event at the wrong door. Unacknowledged, the logger hands the block out
    // again, and the stray byte seldom comes back to the same place.
    LateBlockCopies copies;
    copies.add(reply);
    for (int copy = 2; copy <= MaxBlockCopies; ++copy) {
        QByteArray again;
        bool againLate = false;
        if (!m_channel.sendLoggerCommand(oneByteCommand('F'), again, 2, BlockTimeoutMs, false, &againLate))
            return false;
        reply = again;
        late = againLate;
        if (!late)
            return true;
        copies.add(reply);
        QByteArray clean;
        if (copies.resolve(clean)) {
            reply = clean;
            late = false;
            return true;
        }
    }
    return true;
}

void EventRetriever::acknowledge()
{
    QByteArray none;
    if (m_channel.sendLoggerCommand(oneByteCommand('G'), none, 0, BlockTimeoutMs, false) && m_pending)
        m_pending->acknowledged();
}

bool EventRetriever::acknowledgeRepeat(const QByteArray &reply, bool late)
{
    // Byte for byte the block kept last, whose 'G' may not have arrived: the
    // logger hands it out again. A block that only has equal records is new.
    if (!m_pending || !m_pending->repeatsUnconfirmed(reply, late))
        return false;
    acknowledge();
    return true;
}

bool EventRetriever::dropRepeatedRecords(QByteArray &reply, bool late)
{
    if (!m_pending)
        return false;
    const int repeated = m_pending->repeatedLength(reply, late);
    if (repeated == 0 || repeated % RecordSize != 0)
        return false;
    // The logger keeps adding behind a block it handed out: after a lost
    // 'G' the same records come again, with the new ones after them.
    const QByteArray rest = reply.mid(2 + repeated, reply.size() - 4 - repeated);
    quint16 sum = 0;
    for (const char c : rest)
        sum = static_cast<quint16>(sum + static_cast<uint8_t>(c));
    const auto check = static_cast<quint16>(0x10000 - sum);
    QByteArray block;
    block.append(static_cast<char>(rest.size() >> 8)).append(static_cast<char>(rest.size() & 0xFF));
    block.append(rest);
    block.append(static_cast<char>(check >> 8)).append(static_cast<char>(check & 0xFF));
    reply = block;
    return true;
}

void EventRetriever::logKeptBlocks()
{
    while (m_pending && m_pending->hasBlocks()) {
        const PendingRecords::Block block = m_pending->firstBlock();
        if (!block.lost.isEmpty())
            refileLost(block);
        // What a power cut took is on the disk again before anything else
        // goes into the day files.
        if (m_pending->refilePending() && !m_pending->pushRefiled())
            break;
        if (!logDecoded(decodeBlock(block)))
            break;
    }
}

void EventRetriever::refileLost(const PendingRecords::Block &block)
{
    // Decoded again from the block's start (the same bytes give the same
    // records), and only the lost ones logged: the others are in their
    // files or wait in the journal.
    PendingRecords::Block fromStart = block;
    fromStart.next = 0;
    fromStart.shift = 0;
    fromStart.strayPending = block.late;
    const Decoded decoded = decodeBlock(fromStart);
    for (const DecodedEvent &d : decoded.events) {
        if (block.lost.contains(d.next)) {
            m_logEvent(d.event);
            m_pending->refiled(d.next);
        }
    }
    // One that no longer decodes is dropped, as it would be when fetched.
    for (const int next : m_pending->firstBlock().lost)
        m_pending->refiled(next);
}

EventRetriever::Decoded EventRetriever::decodeBlock(const PendingRecords::Block &block)
{
    Decoded decoded;
    decoded.block = true;
    const QByteArray &reply = block.reply;
    const int length = reply.size() >= 2 ? (uint8_t(reply[0]) << 8 | uint8_t(reply[1])) : 0;
    const int records = length / RecordSize;
    // With a late byte the logger sent one data byte more than it announced:
    // a stray byte sits somewhere among the records.
    const qsizetype dataEnd = std::min<qsizetype>(reply.size(), 2 + length + (block.late ? 1 : 0));
    const auto *data = reinterpret_cast<const uint8_t *>(reply.constData());

    bool strayPending = block.strayPending;
    qsizetype shift = block.shift;
    // Whether the record before this one decoded at its own place while the
    // stray byte was still to come.
    bool previousAtPlace = false;
    // Records that decoded nowhere, by their number; one rebuilt around the
    // stray byte later is no longer among them.
    QMap<int, QByteArray> failed;
    for (int i = block.next; i < records; ++i) {
        const qsizetype at = 2 + qsizetype(i) * RecordSize + shift;
        if (at + RecordSize > dataEnd)
            break;
        EventStruct event;
        bool ok = m_decoder.DecodeEvent(data + at, event);
        if (!ok && strayPending && at + 1 + RecordSize <= dataEnd &&
            m_decoder.DecodeEvent(data + at + 1, event)) {
            // The stray byte was in front of this record: every record from
            // here on sits one byte later.
            ok = true;
            strayPending = false;
            shift = 1;
            if (i > block.next)
                rebuildStraddled(decoded, previousAtPlace, data + at - RecordSize, i, event.Time);
        }
        previousAtPlace = ok && strayPending;
        if (ok)
            decoded.events.append({event, i + 1, int(shift), strayPending});
        else
            failed.insert(i, QByteArray(reply.constData() + at, RecordSize));
    }
    // A stray byte still to come after the last record sat inside it: no
    // later record shows the shift, but the block's last eleven bytes are
    // that record's. Its neighbour is the record before it.
    const qsizetype lastAt = 2 + qsizetype(records - 1) * RecordSize;
    if (strayPending && shift == 0 && records > block.next && lastAt + RecordSize + 1 == dataEnd) {
        const qsizetype before = previousAtPlace ? decoded.events.size() - 1 : decoded.events.size();
        if (before >= 1)
            rebuildStraddled(decoded, previousAtPlace, data + lastAt, records,
                             decoded.events[before - 1].event.Time);
    }
    for (const DecodedEvent &d : decoded.events)
        failed.remove(d.next - 1);
    for (const QByteArray &bytes : std::as_const(failed))
        decoded.unplaced += bytes;
    return decoded;
}

namespace {
constexpr uint32_t OneDay = 24 * 60 * 60;

uint32_t rawTime(const uint8_t *record)
{
    return uint32_t(record[6]) | uint32_t(record[7]) << 8 | uint32_t(record[8]) << 16 |
           uint32_t(record[9]) << 24;
}

// Seconds between two stamps, without their daylight-saving mark (bit 31).
uint32_t distance(uint32_t time, uint32_t other)
{
    time &= 0x7FFFFFFF;
    other &= 0x7FFFFFFF;
    return time > other ? time - other : other - time;
}
} // namespace

void EventRetriever::rebuildStraddled(Decoded &decoded, bool decodedAtPlace, const uint8_t *window, int index,
                                      uint32_t nextTime)
{
    // The realignment shows that the stray byte lies among the eleven bytes
    // before the next record: inside the record before it. That record
    // either failed to decode (and would be dropped) or decoded at its own
    // place with the stray byte in it, which shows as a time far from its
    // neighbours'. Either way it is rebuilt without the byte whose removal
    // gives a time within a day of a neighbour (the nearest first) and a
    // record that decodes; a record whose time fits is left as it is.
    const qsizetype own = decodedAtPlace ? decoded.events.size() - 1 : decoded.events.size();
    const bool hasBefore = own >= 1;
    const uint32_t beforeTime = hasBefore ? decoded.events[own - 1].event.Time : nextTime;
    auto gap = [&](uint32_t time) { return std::min(distance(time, nextTime), distance(time, beforeTime)); };
    if (decodedAtPlace && gap(decoded.events.last().event.Time) <= OneDay)
        return;
    struct Candidate {
        uint32_t gap;
        int stray;
    };
    QList<Candidate> candidates;
    uint8_t bytes[RecordSize][RecordSize];
    for (int stray = 0; stray < RecordSize; ++stray) {
        for (int k = 0, from = 0; k < RecordSize; ++from) {
            if (from != stray)
                bytes[stray][k++] = window[from];
        }
        const uint32_t g = gap(rawTime(bytes[stray]));
        if (g <= OneDay)
            candidates.append({g, stray});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate &a, const Candidate &b) { return a.gap < b.gap; });
    for (const Candidate &c : std::as_const(candidates)) {
        EventStruct event;
        if (!m_decoder.DecodeEvent(bytes[c.stray], event))
            continue;
        if (decodedAtPlace)
            decoded.events.last().event = event;
        else
            decoded.events.append({event, index, 0, true});
        return;
    }
}

bool EventRetriever::logDecoded(const Decoded &decoded)
{
    // Their block leaves the journal once its records are logged: the bytes
    // no event was made of are kept first. Should that fail, the write error
    // is told and the block goes on (its events must not wait for them).
    if (m_keepUnplaced && !decoded.unplaced.isEmpty())
        (void)m_keepUnplaced(decoded.unplaced);
    for (const DecodedEvent &d : decoded.events) {
        if (m_pending)
            m_pending->beginRecord();
        m_logEvent(d.event);
        // Logged: a restart goes on after this record.
        if (m_pending)
            m_pending->blockProgress(d.next, d.shift, d.strayPending);
    }
    return !m_pending || !decoded.block || m_pending->finishBlock();
}

} // namespace kvr
