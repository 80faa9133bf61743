#pragma once
#include "events/EventStruct.h"
#include "link/LoggerChannel.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>

#include <functional>
#include <string>

namespace kvr::test {

// A logger that answers from a script: per command code a queue of replies.
// Every call is written to a shared trace ("F", "G", "E", "p", "23", ...)
// so tests can check the order against the events logged.
class ScriptedChannel : public LoggerChannel {
public:
    struct Reply {
        bool ok = true;
        QByteArray data;
        bool late = false;
    };
    struct Call {
        QByteArray command;
        int count;
        int timeoutMs;
        bool showBusy;
        bool bare;
    };

    explicit ScriptedChannel(QStringList &trace) : m_trace(trace) {}

    bool sendLoggerCommand(const QByteArray &command, QByteArray &reply, int count, int firstByteTimeoutMs,
                           bool showBusy, bool *late) override
    {
        calls.append({command, count, firstByteTimeoutMs, showBusy, false});
        if (onCall)
            onCall();
        m_trace.append(name(command));
        const Reply r = next(command);
        reply = r.data;
        if (late)
            *late = r.late;
        return r.ok;
    }

    bool sendFrame(const QByteArray &command) override
    {
        calls.append({command, 0, 0, false, true});
        if (onCall)
            onCall();
        m_trace.append(name(command));
        return next(command).ok;
    }

    // An 'F' reply: the length, the data, the checksum. late: the logger
    // sent one data byte more than the length says.
    static Reply block(const QByteArray &data, bool late = false)
    {
        const int length = int(data.size()) - (late ? 1 : 0);
        QByteArray reply;
        reply.append(char(length >> 8)).append(char(length));
        reply.append(data);
        unsigned sum = 0;
        for (char c : data)
            sum += uint8_t(c);
        const unsigned check = (0x10000 - (sum & 0xFFFF)) & 0xFFFF;
        reply.append(char(check >> 8)).append(char(check));
        return {true, reply, late};
    }

    bool lineBusy() const override { return busy; }

    QMap<int, QList<Reply>> script; // by command code
    QList<Call> calls;
    std::function<void()> onCall;
    bool unscriptedOk = true; // answer for codes without a script ('F' and 'E' always fail)
    bool busy = false;        // another exchange waits on the line

private:
    static QString name(const QByteArray &command)
    {
        const int code = command.size() > 1 ? uint8_t(command[1]) : -1;
        if (code >= 'A' && code <= 'z')
            return QString(QChar(code));
        return QString::number(code);
    }

    Reply next(const QByteArray &command)
    {
        const int code = command.size() > 1 ? uint8_t(command[1]) : -1;
        auto it = script.find(code);
        if (it != script.end() && !it->isEmpty())
            return it->takeFirst();
        return {unscriptedOk && code != 'F' && code != 'E', {}, false};
    }

    QStringList &m_trace;
};

// What a filed event says, field by field, for comparing with what the
// logger holds.
inline std::string eventFields(const EventStruct &e)
{
    return QStringLiteral("%1 c%2 d%3 k%4 [%5] [%6]")
        .arg(e.Time, 8, 16, QLatin1Char('0'))
        .arg(e.Controller)
        .arg(e.Door)
        .arg(e.Kind)
        .arg(e.EventText, e.ActionText)
        .toStdString();
}

} // namespace kvr::test
