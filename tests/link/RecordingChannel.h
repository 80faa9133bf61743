/*
 * Stands in for the link so a test can check what would be sent: both send calls append to one log
 * and draw their outcome from one shared queue, in call order.
 */
#pragma once
#include "link/LoggerChannel.h"

#include <QList>

namespace kvr::test {

// Records each command and answers with the next scripted result.
class RecordingChannel : public LoggerChannel {
public:
    struct Call {
        QByteArray command;
        int count = 0;
        int firstByteTimeoutMs = 0;
        bool showBusy = false;
    };
    bool sendLoggerCommand(const QByteArray &command, QByteArray &reply, int count, int firstByteTimeoutMs,
                           bool showBusy, bool *late) override
    {
        calls.append({command, count, firstByteTimeoutMs, showBusy});
        if (late)
            *late = false;
        // Without a script the reply is count zero bytes; a scripted one is handed over whatever
        // its size.
        reply = replies.isEmpty() ? QByteArray(count, '\0') : replies.takeFirst();
        return results.isEmpty() ? true : results.takeFirst();
    }
    bool sendFrame(const QByteArray &command) override
    {
        calls.append({command, 0, 0, false});
        return results.isEmpty() ? true : results.takeFirst();
    }
    QList<Call> calls;
    QList<bool> results;
    QList<QByteArray> replies;
};

} // namespace kvr::test
