#pragma once
#include <QByteArray>

#include <functional>

class QObject;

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

    // The same transaction without a busy display, running `meanwhile` once
    // while the logger answers (the frame is out, the reply on its way), so
    // work of the caller's own overlaps the wait. It runs whatever the
    // outcome. This default does the work first.
    virtual bool sendLoggerCommandMeanwhile(const QByteArray &command, QByteArray &reply, int count,
                                            int firstByteTimeoutMs, bool *late,
                                            const std::function<void()> &meanwhile)
    {
        meanwhile();
        return sendLoggerCommand(command, reply, count, firstByteTimeoutMs, false, late);
    }

    // A bare frame: only the 3-byte frame reply is awaited.
    virtual bool sendFrame(const QByteArray &command) = 0;

    // True while a frame or transaction waits on the line. A command started
    // then (from a window message pumped during the wait) is refused at once
    // and nothing is sent: that refusal says nothing about the logger, so a
    // caller that can tell asks here first and waits its turn.
    virtual bool lineBusy() const { return false; }

    // Every command the operator starts (a menu item, a window's button)
    // goes through here: it runs now when the line is free, otherwise once
    // the exchange under way has ended, with the busy display meanwhile, and
    // not at all if `context` is gone by then. A command run from a message
    // pumped during a wait would be refused, or would open a window that
    // holds the waiting exchange up beneath it.
    virtual void whenLineFree(QObject *context, std::function<void()> command)
    {
        (void)context;
        command();
    }
};

} // namespace kvr
