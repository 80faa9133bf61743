#include "link/LoggerLink.h"

#include <QScopedValueRollback>

#include "common/AppState.h"
#include "common/Clock.h"
#include "common/MainShell.h"
#include "link/FrameCodec.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace kvr {

namespace {

// Longest single wait on the port: short enough that the window never
// freezes for long, long enough that an idle wait costs next to nothing.
constexpr qint64 MaxSliceMs = 250;
// Pushing a frame out; a frame is at most 260 bytes, about 23 ms at 115200 baud.
constexpr int WriteTimeoutMs = 1000;

} // namespace

LoggerLink::LoggerLink(AppState &state, MainShell &shell, const Clock &clock, QObject *parent)
    : QObject(parent), m_state(state), m_shell(shell), m_clock(clock), m_port(new QSerialPort(this))
{
    connect(m_port, &QSerialPort::errorOccurred, this, &LoggerLink::onPortError);
}

LoggerLink::~LoggerLink()
{
    // No failure report while the program takes the link down.
    m_onFailure = nullptr;
    if (m_port->isOpen())
        m_port->close();
}

void LoggerLink::setPortName(const QString &systemLocation)
{
    m_port->setPortName(systemLocation);
}

QString LoggerLink::portName() const
{
    return m_port->portName();
}

bool LoggerLink::open()
{
    if (m_port->isOpen())
        m_port->close();
    m_failurePending = false;
    m_failedAtMs = -1;
    m_lateAnswerDueMs = -1;
    m_port->setBaudRate(QSerialPort::Baud115200);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port->open(QIODevice::ReadWrite))
        return false;
    // The logger wants DTR and RTS off. A pseudo-terminal refuses both, which
    // is no reason to give up the port.
    m_port->setDataTerminalReady(false);
    m_port->setRequestToSend(false);
    return m_port->isOpen();
}

void LoggerLink::close()
{
    if (m_port->isOpen())
        m_port->close();
}

bool LoggerLink::isOpen() const
{
    return m_port->isOpen();
}

bool LoggerLink::usable() const
{
    return m_port->isOpen() && !m_failurePending;
}

void LoggerLink::onPortError(QSerialPort::SerialPortError error)
{
    // NoError follows every setter and TimeoutError every timed-out wait;
    // a refused DTR/RTS on a pseudo-terminal is no failure either.
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError &&
        error != QSerialPort::WriteError)
        return;
    if (!m_port->isOpen())
        return;
    // Close at once: a port left open after the adapter went away keeps
    // raising the same error as fast as the event loop can spin.
    m_port->close();
    m_failurePending = true;
    // Outside a transaction nobody is waiting to report it, so do it from the
    // event loop; inside one the waiting call reports it first.
    QTimer::singleShot(0, this, [this] { reportPendingFailure(); });
}

void LoggerLink::reportPendingFailure()
{
    if (!m_failurePending)
        return;
    m_failurePending = false;
    if (m_onFailure)
        m_onFailure();
}

void LoggerLink::tickActivity()
{
    const qint64 now = m_clock.monotonicMs();
    if (now < m_nextActivityTickMs)
        return;
    m_nextActivityTickMs = now + ActivityTickMs;
    if (m_state.Online) {
        bool isNumber = false;
        int counter = m_shell.activityText().toInt(&isNumber);
        if (!isNumber)
            counter = 0;
        m_shell.setActivityText(QString::number((counter + 1) % 40));
    }
    // Offline as well: a wrong device or a floating receive line keeps a
    // presence check waiting for a quiet line, and the operator must still
    // be able to choose another port meanwhile.
    m_shell.processEvents();
}

void LoggerLink::waitForInput(qint64 deadlineMs)
{
    for (;;) {
        if (!usable() || m_port->bytesAvailable() > 0)
            return;
        tickActivity();
        // The pumped events may have closed the port or brought data.
        if (!usable() || m_port->bytesAvailable() > 0)
            return;
        const qint64 now = m_clock.monotonicMs();
        if (now >= deadlineMs)
            return;
        const qint64 slice =
            std::clamp<qint64>(m_nextActivityTickMs - now, 1, std::min(deadlineMs - now, MaxSliceMs));
        // Blocking in the port costs nothing, unlike asking for waiting bytes
        // in a loop.
        QElapsedTimer spent;
        spent.start();
        if (!m_port->waitForReadyRead(static_cast<int>(slice)) && slice >= 5 && spent.elapsed() < 1 &&
            usable())
            QThread::msleep(static_cast<unsigned long>(std::min<qint64>(slice, 10))); // never spin
    }
}

int LoggerLink::readFromLogger(char *buffer, int count, int firstByteTimeoutMs)
{
    int got = 0;
    if (count > 0) {
        waitForInput(m_clock.monotonicMs() + firstByteTimeoutMs);
        while (got < count && usable()) {
            tickActivity();
            if (!usable())
                break;
            if (m_port->bytesAvailable() == 0) {
                // The port's own read time-out for one more byte.
                waitForInput(m_clock.monotonicMs() + m_readTimeoutConstantMs + 1);
                if (!usable() || m_port->bytesAvailable() == 0)
                    break;
            }
            const qint64 read = m_port->read(buffer + got, count - got);
            if (read <= 0)
                break;
            got += static_cast<int>(read);
        }
    }
    reportPendingFailure();
    return got;
}

int LoggerLink::writeToLogger(const char *bytes, int count)
{
    tickActivity();
    if (!usable()) {
        reportPendingFailure();
        return 0;
    }
    const qint64 queued = m_port->write(bytes, count);
    QElapsedTimer spent;
    spent.start();
    while (usable() && m_port->bytesToWrite() > 0 && spent.elapsed() < WriteTimeoutMs)
        m_port->waitForBytesWritten(static_cast<int>(WriteTimeoutMs - spent.elapsed()));
    const bool failed = m_failurePending || queued < 0;
    reportPendingFailure();
    return failed ? 0 : static_cast<int>(queued);
}

qint64 LoggerLink::discardWaiting()
{
    // What the system still holds for us too, without waiting for more.
    qint64 discarded = m_port->readAll().size();
    while (usable() && m_port->waitForReadyRead(0))
        discarded += m_port->readAll().size();
    if (usable())
        discarded += m_port->readAll().size();
    return discarded;
}

bool LoggerLink::drainInput()
{
    if (!usable()) {
        reportPendingFailure();
        return false;
    }
    discardWaiting();
    const bool ok = usable();
    reportPendingFailure();
    return ok;
}

bool LoggerLink::settleInput()
{
    // The frame replies carry no trace of the command they answer, so a
    // logger that answered a timed-out command late (busy, or a host that
    // stalled) would hand its record to the next command: a controller's
    // door name taken as a user's name. Let that answer arrive and go. Quiet
    // since the failure is as good: a check long after it does not wait.
    // A transaction that heard nothing at all may be answered up to
    // LateAnswerMaxMs after its frame; once something has come, the logger
    // sends the rest in one stream and a quiet line means it is over.
    const qint64 start = m_clock.monotonicMs();
    qint64 quietSince = m_failedAtMs;
    bool heard = false;
    while (usable()) {
        const qint64 now = m_clock.monotonicMs();
        if (discardWaiting() > 0) {
            quietSince = now;
            heard = true;
        }
        qint64 deadline = quietSince + LineQuietMs;
        qint64 latest = start + LineSettleMaxMs;
        if (!heard && m_lateAnswerDueMs >= 0) {
            deadline = std::max(deadline, m_lateAnswerDueMs + LineQuietMs);
            latest = std::max(latest, m_lateAnswerDueMs + LineQuietMs);
        }
        deadline = std::min(deadline, latest);
        if (m_clock.monotonicMs() >= deadline)
            break;
        waitForInput(deadline);
    }
    m_lateAnswerDueMs = -1;
    return drainInput();
}

bool LoggerLink::exchangeFrame(const QByteArray &frame, const std::function<void()> &meanwhile,
                               bool *unanswered)
{
    const bool savedBusy = m_state.Busy;
    m_state.Busy = true;
    bool ok = false;
    if (unanswered)
        *unanswered = false;
    if (m_port->isOpen() && (m_failedAtMs >= 0 ? settleInput() : drainInput())) {
        m_frameSentMs = m_clock.monotonicMs();
        writeToLogger(frame.constData(), static_cast<int>(frame.size()));
        // The answer collects in the port's buffer meanwhile; the frame
        // reply's time-out starts only after the work.
        if (meanwhile)
            meanwhile();
        QByteArray reply(FrameCodec::FrameReplySize, '\0');
        reply.truncate(readFromLogger(reply.data(), FrameCodec::FrameReplySize, FrameReplyTimeoutMs));
        if (unanswered)
            *unanswered = reply.isEmpty();
        ok = FrameCodec::isValidFrameReply(reply);
        if (ok)
            m_series = reply.mid(1, 2);
    }
    noteOutcome(ok);
    m_state.Busy = savedBusy;
    return ok;
}

void LoggerLink::noteOutcome(bool ok, bool unanswered)
{
    m_failedAtMs = ok ? -1 : m_clock.monotonicMs();
    // Only a transaction's late answer can pass for another command's reply
    // (frame reply, 'G', data); a bare frame's is a frame reply alone, which
    // the next transaction's acknowledgement check refuses.
    if (unanswered)
        m_lateAnswerDueMs = std::max(m_lateAnswerDueMs, m_frameSentMs + LateAnswerMaxMs);
}

void LoggerLink::whenLineFree(QObject *context, std::function<void()> command)
{
    if (!m_exchanging) {
        command();
        return;
    }
    // The operator sees that the click was taken and waits; an operation
    // that already shows the busy display keeps it.
    if (!m_waitShownHere && !m_shell.hourglassShown()) {
        m_shell.beginBusy();
        m_waitShownHere = true;
    }
    // The same command of the same window asked again while it waits (F9
    // pressed three times) runs once; the newer asking replaces the older
    // (a port chosen twice: the last choice).
    for (Deferred &waiting : m_deferred) {
        if (waiting.context.data() == context && waiting.command.target_type() == command.target_type()) {
            waiting.command = std::move(command);
            return;
        }
    }
    m_deferred.append({context, std::move(command)});
}

void LoggerLink::lineFreed()
{
    // From the event loop: the caller of the exchange that just ended still
    // has the rest of its work (a retrieval its next block) to do first.
    if (!m_deferred.isEmpty())
        QTimer::singleShot(0, this, [this] { runDeferred(); });
}

void LoggerLink::runDeferred()
{
    // The work that freed the line has begun its next exchange: its end
    // comes back here.
    if (m_exchanging || m_deferred.isEmpty())
        return;
    // Taken all at once: a command that opens a window runs the next
    // exchanges inside it, and the ones queued with it wait until it closes
    // rather than running inside it.
    const QList<Deferred> due = std::exchange(m_deferred, {});
    if (m_waitShownHere) {
        m_waitShownHere = false;
        m_shell.endBusy(false);
    }
    for (const Deferred &next : due) {
        if (next.context)
            next.command();
    }
}

bool LoggerLink::sendFrame(const QByteArray &command)
{
    const QByteArray frame = FrameCodec::buildFrame(command);
    if (frame.isEmpty() || m_exchanging)
        return false;
    bool ok = false;
    {
        const QScopedValueRollback<bool> guard(m_exchanging, true);
        ok = exchangeFrame(frame);
    }
    lineFreed();
    return ok;
}

bool LoggerLink::sendLoggerCommand(const QByteArray &command, QByteArray &reply, int count,
                                   int firstByteTimeoutMs, bool showBusy, bool *late)
{
    if (late)
        *late = false;
    const QByteArray frame = FrameCodec::buildFrame(command);
    // A command started from a window message while another one waits on the
    // line would mix the two replies: it fails at once, nothing is sent.
    if (frame.isEmpty() || count < 0 || m_exchanging)
        return false;
    const bool ok = exchangeCommand(frame, command, reply, count, firstByteTimeoutMs, showBusy, late);
    lineFreed();
    return ok;
}

bool LoggerLink::sendLoggerCommandMeanwhile(const QByteArray &command, QByteArray &reply, int count,
                                            int firstByteTimeoutMs, bool *late,
                                            const std::function<void()> &meanwhile)
{
    bool ran = false;
    const auto once = [&] {
        if (!ran) {
            ran = true;
            meanwhile();
        }
    };
    if (late)
        *late = false;
    const QByteArray frame = FrameCodec::buildFrame(command);
    bool ok = false;
    if (!frame.isEmpty() && count >= 0 && !m_exchanging) {
        ok = exchangeCommand(frame, command, reply, count, firstByteTimeoutMs, false, late, once);
        lineFreed();
    }
    once(); // when the frame never went out
    return ok;
}

bool LoggerLink::exchangeCommand(const QByteArray &frame, const QByteArray &command, QByteArray &reply,
                                 int count, int firstByteTimeoutMs, bool showBusy, bool *late,
                                 const std::function<void()> &meanwhile)
{
    const QScopedValueRollback<bool> guard(m_exchanging, true);
    const auto code = static_cast<uint8_t>(command.at(1));
    const bool blockRule = code == FrameCodec::BlockCommand && count >= 2;

    const bool hourglassWasShown = m_shell.hourglassShown();
    const bool timerWasEnabled = m_shell.eventsTimerEnabled();
    const bool savedBusy = m_state.Busy;
    m_state.Busy = true;
    m_shell.setEventsTimerEnabled(false);
    // An operation that already shows the hourglass keeps its own busy state.
    const bool busyShownHere = showBusy && !hourglassWasShown;
    if (busyShownHere)
        m_shell.beginBusy();

    reply = QByteArray(count, '\0');
    bool unanswered = false;
    bool ok = exchangeFrame(frame, meanwhile, &unanswered);
    if (ok) {
        char ack = 0;
        ok = readFromLogger(&ack, 1, FrameCodec::ackTimeoutMs(code)) == 1 &&
             static_cast<uint8_t>(ack) == FrameCodec::Ack;
    }
    if (ok && count > 0)
        ok = readFromLogger(reply.data(), count, firstByteTimeoutMs) == count;
    if (ok && blockRule) {
        const int length = FrameCodec::blockLength(reply);
        if (length > FrameCodec::MaxBlockLength) {
            ok = false; // would not fit the block buffer
        } else {
            reply.resize(length + 4);
            ok = readFromLogger(reply.data() + 2, length + 2, BlockTimeoutMs) == length + 2;
            if (ok && !FrameCodec::blockChecksumOk(reply, length)) {
                ok = false;
                if (FrameCodec::lateRetryAllowed(length)) {
                    // The logger sometimes slips in one data byte more than it
                    // announced; the checksum then arrives one byte later.
                    m_readTimeoutConstantMs = LateByteReadTimeoutConstantMs;
                    char extra = 0;
                    const bool gotExtra = readFromLogger(&extra, 1, BlockTimeoutMs) == 1;
                    m_readTimeoutConstantMs = DefaultReadTimeoutConstantMs;
                    if (gotExtra) {
                        reply.append(extra);
                        ok = FrameCodec::lateBlockChecksumOk(reply, length);
                        if (late)
                            *late = true;
                    }
                }
            }
        }
    }

    noteOutcome(ok, unanswered);
    if (busyShownHere)
        m_shell.endBusy(false);
    m_shell.setEventsTimerEnabled(timerWasEnabled);
    m_state.Busy = savedBusy;
    return ok;
}

} // namespace kvr
