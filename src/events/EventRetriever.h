#pragma once
#include "events/EventStruct.h"

#include <QByteArray>

#include <functional>

namespace kvr {

class EventDecoder;
class LoggerChannel;
class MainShell;

// Collects the events waiting in the logger: block by block with 'F', each
// block acknowledged with 'G' before its records are decoded and logged.
class EventRetriever {
public:
    using LogEventFn = std::function<void(const EventStruct &)>;

    EventRetriever(LoggerChannel &channel, MainShell &shell, EventDecoder &decoder, LogEventFn logEvent);

    // quiet: one block and no busy display (the first fetch after coming
    // online). Otherwise blocks follow until the logger sends an empty one or
    // a transaction fails. True when every block transaction succeeded.
    bool GetNewEvents(bool quiet);

    // The logger's receive buffer for one block holds at most this many
    // data bytes.
    static constexpr int MaxBlockData = 1007;
    static constexpr int RecordSize = 10;
    static constexpr int BlockTimeoutMs = 200;

private:
    // Decodes and logs the records of one received block; returns N.
    int logBlock(const QByteArray &reply, bool late);

    LoggerChannel &m_channel;
    MainShell &m_shell;
    EventDecoder &m_decoder;
    LogEventFn m_logEvent;
};

} // namespace kvr
