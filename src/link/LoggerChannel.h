#pragma once
#include <QByteArray>

namespace kvr {

// One exchange with the logger. The command buffer is N, the command code and
// the payload (N counts the code and the payload). Implemented by the serial
// link; tests put a scripted fake in its place.
class LoggerChannel {
public:
    virtual ~LoggerChannel() = default;

    // Frame, frame reply, acknowledgement 'G', then count data bytes into
    // reply (the first within firstByteTimeoutMs). For 'F' count is 2 and the
    // reply holds the length, the L data bytes and the 2-byte checksum (one
    // more data byte when *late comes back true). Returns true when every
    // step succeeded.
    virtual bool sendLoggerCommand(const QByteArray &command, QByteArray &reply, int count,
                                   int firstByteTimeoutMs, bool showBusy, bool *late = nullptr) = 0;

    // A bare frame: only the 3-byte frame reply is awaited.
    virtual bool sendFrame(const QByteArray &command) = 0;
};

} // namespace kvr
