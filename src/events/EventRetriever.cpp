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

    bool result = true;
    for (;;) {
        QByteArray reply;
        bool late = false;
        if (!m_channel.sendLoggerCommand(oneByteCommand('F'), reply, 2, BlockTimeoutMs, false, &late)) {
            result = false;
            break;
        }
        const int length = reply.size() >= 2 ? (uint8_t(reply[0]) << 8 | uint8_t(reply[1])) : -1;
        if (length < 0 || length > MaxBlockData) {
            // More than the logger can hold: the block cannot be right.
            result = false;
            break;
        }
        // Acknowledge at once, before decoding (which may start transactions
        // of its own); the outcome does not matter.
        QByteArray none;
        m_channel.sendLoggerCommand(oneByteCommand('G'), none, 0, BlockTimeoutMs, false);
        const int records = logBlock(reply, late);
        if (quiet || records == 0)
            break;
    }

    if (ownBusy)
        m_shell.endBusy();
    m_shell.setEventsTimerEnabled(timerWasEnabled);
    return result;
}

int EventRetriever::logBlock(const QByteArray &reply, bool late)
{
    const int length = uint8_t(reply[0]) << 8 | uint8_t(reply[1]);
    const int records = length / RecordSize;
    // With a late byte the logger sent one data byte more than it announced:
    // a stray byte sits somewhere among the records.
    const qsizetype dataEnd = std::min<qsizetype>(reply.size(), 2 + length + (late ? 1 : 0));
    const auto *data = reinterpret_cast<const uint8_t *>(reply.constData());

    bool strayPending = late;
    qsizetype shift = 0;
    for (int i = 0; i < records; ++i) {
        const qsizetype at = 2 + qsizetype(i) * RecordSize + shift;
        if (at + RecordSize > dataEnd)
            break;
        EventStruct event;
        if (m_decoder.DecodeEvent(data + at, event)) {
            m_logEvent(event);
        } else if (strayPending && at + 1 + RecordSize <= dataEnd &&
                   m_decoder.DecodeEvent(data + at + 1, event)) {
            // The stray byte was in front of this record: every record from
            // here on sits one byte later.
            m_logEvent(event);
            strayPending = false;
            shift = 1;
        }
    }
    return records;
}

} // namespace kvr
