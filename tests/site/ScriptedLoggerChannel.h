/*
 * Replaces the logger link in tests: a test fills `answers`, runs the code and then inspects
 * `calls`. Both send methods record the call first and then draw on the same queue, so answers
 * must be in sending order.
 */
#pragma once
#include "link/LoggerChannel.h"

#include <QByteArray>
#include <QList>

namespace kvr::test {

// Answers each transaction from a script and records what was asked.
class ScriptedLoggerChannel : public LoggerChannel {
public:
    struct Answer {
        bool ok = true;
        QByteArray reply;
    };
    struct Call {
        QByteArray command;
        int count = 0;
        int firstByteTimeoutMs = 0;
        bool showBusy = false;
    };

    bool sendLoggerCommand(const QByteArray &command, QByteArray &reply, int count, int firstByteTimeoutMs,
                           bool showBusy, bool * = nullptr) override
    {
        calls.append({command, count, firstByteTimeoutMs, showBusy});
        // When the script has run out, the call fails. `reply` is overwritten either way, also by
        // a failing answer.
        const Answer a = answers.isEmpty() ? Answer{false, {}} : answers.takeFirst();
        reply = a.reply;
        return a.ok;
    }
    bool sendFrame(const QByteArray &command) override
    {
        calls.append({command, 0, 0, false});
        return !answers.isEmpty() && answers.takeFirst().ok;
    }

    QList<Answer> answers;
    QList<Call> calls;
};

} // namespace kvr::test
