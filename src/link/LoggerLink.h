#pragma once
#include "link/LoggerChannel.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSerialPort>
#include <QString>

#include <functional>

namespace kvr {

struct AppState;
class Clock;
class MainShell;

// The serial line to the logger: the port itself, the low-level reads and
// writes with their time-outs, and the two transactions every other part of
// the program goes through. Everything runs on the user-interface thread;
// waits block in short slices and keep the window alive through the activity
// tick while online.
class LoggerLink : public QObject, public LoggerChannel {
    Q_OBJECT
public:
    // A one-byte read waits this long plus 1 ms before it gives up.
    static constexpr int DefaultReadTimeoutConstantMs = 200;
    // During the late-byte retry the read gives up much sooner.
    static constexpr int LateByteReadTimeoutConstantMs = 20;
    static constexpr int FrameReplyTimeoutMs = 200;
    static constexpr int BlockTimeoutMs = 200;
    static constexpr int ActivityTickMs = 250;
    // After a failed exchange the next frame waits until the line has been
    // quiet this long (at most LineSettleMaxMs): a late answer to the failed
    // command would otherwise be read as the answer to the next one.
    static constexpr int LineQuietMs = 300;
    static constexpr int LineSettleMaxMs = 2000;
    // A transaction that got no byte back at all may still be answered, by a
    // busy logger, up to this long after its frame: the next frame waits for
    // that answer (and LineQuietMs after it) or for this bound, whichever
    // comes first.
    static constexpr int LateAnswerMaxMs = 3000;

    LoggerLink(AppState &state, MainShell &shell, const Clock &clock, QObject *parent = nullptr);
    ~LoggerLink() override;

    // Called once per port failure (read, write or resource error: the adapter
    // went away). The port is already closed by then; the connection turns
    // this into the offline state.
    void setPortFailureHandler(std::function<void()> handler) { m_onFailure = std::move(handler); }

    void setPortName(const QString &systemLocation);
    QString portName() const;
    // 115200 baud, 8 data bits, no parity, one stop bit, no flow control.
    bool open();
    void close();
    bool isOpen() const;
    // Discards whatever the logger left in the receive buffer. False when the
    // port is closed or failed meanwhile.
    bool drainInput();
    // Discards what arrives until the line has been quiet for LineQuietMs
    // (counted from the failure when nothing came since; after a transaction
    // that got no answer, until its late answer came or LateAnswerMaxMs after
    // its frame), or LineSettleMaxMs have passed. False when the port is
    // closed or failed.
    bool settleInput();

    // Up to count bytes; the first may take firstByteTimeoutMs, every further
    // one the read time-out constant plus 1 ms. Returns the number read.
    int readFromLogger(char *buffer, int count, int firstByteTimeoutMs);
    // Returns the number of bytes written, 0 after a port error.
    int writeToLogger(const char *bytes, int count);
    // Every 250 ms: let the window handle pending messages, and while online
    // step the activity counter. Offline the window is kept running too: a
    // line that keeps sending bytes holds a wait for up to LineSettleMaxMs.
    void tickActivity();

    bool sendLoggerCommand(const QByteArray &command, QByteArray &reply, int count, int firstByteTimeoutMs,
                           bool showBusy, bool *late = nullptr) override;
    bool sendLoggerCommandMeanwhile(const QByteArray &command, QByteArray &reply, int count,
                                    int firstByteTimeoutMs, bool *late,
                                    const std::function<void()> &meanwhile) override;
    bool sendFrame(const QByteArray &command) override;
    bool lineBusy() const override { return m_exchanging; }

    // Runs `command` now when the line is free; otherwise from the event loop
    // once the exchange under way has ended (dropped if `context` is gone by
    // then), the busy display shown while it waits. The same command (the
    // same code) of the same context asked again while it waits is queued
    // once, the newer asking in the older one's place.
    void whenLineFree(QObject *context, std::function<void()> command) override;

    // Digit and letter of the last valid frame reply (zero bytes before one).
    QByteArray loggerSeries() const { return m_series; }

    int readTimeoutConstantMs() const { return m_readTimeoutConstantMs; }

private:
    // meanwhile (if any) runs right after the frame is written. *unanswered:
    // the frame went out and not one byte came back.
    bool exchangeFrame(const QByteArray &frame, const std::function<void()> &meanwhile = {},
                       bool *unanswered = nullptr);
    bool exchangeCommand(const QByteArray &frame, const QByteArray &command, QByteArray &reply, int count,
                         int firstByteTimeoutMs, bool showBusy, bool *late,
                         const std::function<void()> &meanwhile = {});
    // Reads and drops what has arrived, without waiting; the number of bytes.
    qint64 discardWaiting();
    // After an exchange: a failure leaves the line to settle before the next
    // frame; a transaction that heard nothing may be answered late.
    void noteOutcome(bool ok, bool unanswered = false);
    // Waits until bytes are waiting, the port closes or fails, or the deadline passes.
    void waitForInput(qint64 deadlineMs);
    void onPortError(QSerialPort::SerialPortError error);
    void reportPendingFailure();
    bool usable() const;
    // The outermost exchange has ended: start what waited for the line.
    void lineFreed();
    void runDeferred();

    AppState &m_state;
    MainShell &m_shell;
    const Clock &m_clock;
    QSerialPort *m_port;
    std::function<void()> m_onFailure;
    QByteArray m_series{2, '\0'};
    qint64 m_nextActivityTickMs = 0;
    int m_readTimeoutConstantMs = DefaultReadTimeoutConstantMs;
    bool m_failurePending = false;
    bool m_exchanging = false; // a frame or transaction is waiting on the line
    qint64 m_failedAtMs = -1; // when the last exchange failed (its answer may still come); -1 after a success
    qint64 m_frameSentMs = 0; // when the last frame went out
    // Until when a transaction that got no answer may still be answered; -1: none waits.
    qint64 m_lateAnswerDueMs = -1;
    bool m_waitShownHere = false; // the busy display is up for deferred commands
    struct Deferred {
        QPointer<QObject> context;
        std::function<void()> command;
    };
    QList<Deferred> m_deferred;
};

} // namespace kvr
