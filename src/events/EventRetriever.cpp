#include "events/EventRetriever.h"

#include "app/MainShell.h"
#include "events/EventDecoder.h"
#include "link/LoggerChannel.h"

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
        logDecoded(unlogged);
        unlogged = {};
    };
    for (;;) {
        QByteArray reply;
        bool late = false;
        const bool got = unlogged.block
                             ? m_channel.sendLoggerCommandMeanwhile(oneByteCommand('F'), reply, 2, BlockTimeoutMs,
                                                                    &late, logUnlogged)
                             : m_channel.sendLoggerCommand(oneByteCommand('F'), reply, 2, BlockTimeoutMs, false,
                                                           &late);
        if (!got) {
            result = false;
            break;
        }
        const int length = reply.size() >= 2 ? (uint8_t(reply[0]) << 8 | uint8_t(reply[1])) : -1;
        if (length < 0 || length > MaxBlockData) {
            // More than the logger can hold: the block cannot be right.
            result = false;
            break;
        }
        const int records = length / RecordSize;
        // Once acknowledged the logger forgets the block: keep it first
        // where a crash cannot take it. What cannot be kept is not
        // acknowledged; the logger hands it out again next time.
        if (m_pending && records > 0 && !m_pending->keepBlock(reply, late)) {
            result = false;
            break;
        }
        // Acknowledge at once, before decoding (which may start transactions
        // of its own); the outcome does not matter.
        QByteArray none;
        m_channel.sendLoggerCommand(oneByteCommand('G'), none, 0, BlockTimeoutMs, false);
        if (records > 0) {
            PendingRecords::Block block;
            block.reply = reply;
            block.late = late;
            block.strayPending = late;
            unlogged = decodeBlock(block);
        }
        if (quiet || records == 0)
            break;
    }
    if (unlogged.block)
        logUnlogged();

    if (ownBusy)
        m_shell.endBusy();
    m_shell.setEventsTimerEnabled(timerWasEnabled);
    return result;
}

void EventRetriever::logKeptBlocks()
{
    while (m_pending && m_pending->hasBlocks())
        logDecoded(decodeBlock(m_pending->firstBlock()));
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
    for (int i = block.next; i < records; ++i) {
        const qsizetype at = 2 + qsizetype(i) * RecordSize + shift;
        if (at + RecordSize > dataEnd)
            break;
        EventStruct event;
        bool ok = m_decoder.DecodeEvent(data + at, event);
        if (!ok && strayPending && at + 1 + RecordSize <= dataEnd && m_decoder.DecodeEvent(data + at + 1, event)) {
            // The stray byte was in front of this record: every record from
            // here on sits one byte later.
            ok = true;
            strayPending = false;
            shift = 1;
        }
        if (ok)
            decoded.events.append({event, i + 1, int(shift), strayPending});
    }
    return decoded;
}

void EventRetriever::logDecoded(const Decoded &decoded)
{
    for (const DecodedEvent &d : decoded.events) {
        m_logEvent(d.event);
        // Logged: a restart goes on after this record.
        if (m_pending)
            m_pending->blockProgress(d.next, d.shift, d.strayPending);
    }
    if (m_pending && decoded.block)
        m_pending->finishBlock();
}

} // namespace kvr
