#pragma once

namespace kvr {

class LoggerChannel;

// The simple logger commands no other part owns.
class LoggerCommands {
public:
    // 'E': the number of new events waiting in the logger (a big-endian
    // 16-bit count), or -1 when the transaction failed.
    static int queryEventCount(LoggerChannel &channel);
};

} // namespace kvr
