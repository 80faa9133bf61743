#include "link/LoggerLink.h"

#include <QScopedValueRollback>

#include "app/AppState.h"
#include "app/Clock.h"
#include "app/MainShell.h"
#include "link/FrameCodec.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace kvr {

namespace {

// Longest single wait on the port: short enough that the window never
// freezes for long, long enough that an idle wait costs next to nothing.
constexpr qint64 MaxSliceMs = 250;
// Pushing a frame out; a frame is at most 260 bytes, about 23 ms at 115200 baud.
constexpr int WriteTimeoutMs = 1000;

} // namespace

LoggerLink::LoggerLink(AppState &state, MainShell &shell, const Clock &clock, QObject *parent)
    : QObject(parent), state_(state), shell_(shell), clock_(clock), port_(new QSerialPort(this))
{
    connect(port_, &QSerialPort::errorOccurred, this, &LoggerLink::onPortError);
}

LoggerLink::~LoggerLink()
{
    // No failure report while the program takes the link down.
    onFailure_ = nullptr;
    if (port_->isOpen())
        port_->close();
}

void LoggerLink::setPortName(const QString &systemLocation)
{
    port_->setPortName(systemLocation);
}

QString LoggerLink::portName() const
{
    return port_->portName();
}

bool LoggerLink::open()
{
    if (port_->isOpen())
        port_->close();
    failurePending_ = false;
    port_->setBaudRate(QSerialPort::Baud115200);
    port_->setDataBits(QSerialPort::Data8);
    port_->setParity(QSerialPort::NoParity);
    port_->setStopBits(QSerialPort::OneStop);
    port_->setFlowControl(QSerialPort::NoFlowControl);
    if (!port_->open(QIODevice::ReadWrite))
        return false;
    // The logger wants DTR and RTS off. A pseudo-terminal refuses both, which
    // is no reason to give up the port.
    port_->setDataTerminalReady(false);
    port_->setRequestToSend(false);
    return port_->isOpen();
}

void LoggerLink::close()
{
    if (port_->isOpen())
        port_->close();
}

bool LoggerLink::isOpen() const
{
    return port_->isOpen();
}

bool LoggerLink::usable() const
{
    return port_->isOpen() && !failurePending_;
}

void LoggerLink::onPortError(QSerialPort::SerialPortError error)
{
    // NoError follows every setter and TimeoutError every timed-out wait;
    // a refused DTR/RTS on a pseudo-terminal is no failure either.
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError &&
        error != QSerialPort::WriteError)
        return;
    if (!port_->isOpen())
        return;
    // Close at once: a port left open after the adapter went away keeps
    // raising the same error as fast as the event loop can spin.
    port_->close();
    failurePending_ = true;
    // Outside a transaction nobody is waiting to report it, so do it from the
    // event loop; inside one the waiting call reports it first.
    QTimer::singleShot(0, this, [this] { reportPendingFailure(); });
}

void LoggerLink::reportPendingFailure()
{
    if (!failurePending_)
        return;
    failurePending_ = false;
    if (onFailure_)
        onFailure_();
}

void LoggerLink::tickActivity()
{
    if (!state_.Online)
        return;
    const qint64 now = clock_.monotonicMs();
    if (now < nextActivityTickMs_)
        return;
    nextActivityTickMs_ = now + ActivityTickMs;
    bool isNumber = false;
    int counter = shell_.activityText().toInt(&isNumber);
    if (!isNumber)
        counter = 0;
    shell_.setActivityText(QString::number((counter + 1) % 40));
    shell_.processEvents();
}

void LoggerLink::waitForInput(qint64 deadlineMs)
{
    for (;;) {
        if (!usable() || port_->bytesAvailable() > 0)
            return;
        tickActivity();
        // The pumped events may have closed the port or brought data.
        if (!usable() || port_->bytesAvailable() > 0)
            return;
        const qint64 now = clock_.monotonicMs();
        if (now >= deadlineMs)
            return;
        qint64 slice = std::min(deadlineMs - now, MaxSliceMs);
        if (state_.Online)
            slice = std::clamp<qint64>(nextActivityTickMs_ - now, 1, slice);
        // Blocking in the port costs nothing, unlike asking for waiting bytes
        // in a loop.
        QElapsedTimer spent;
        spent.start();
        if (!port_->waitForReadyRead(static_cast<int>(slice)) && slice >= 5 && spent.elapsed() < 1 &&
            usable())
            QThread::msleep(static_cast<unsigned long>(std::min<qint64>(slice, 10))); // never spin
    }
}

int LoggerLink::readFromLogger(char *buffer, int count, int firstByteTimeoutMs)
{
    int got = 0;
    if (count > 0) {
        waitForInput(clock_.monotonicMs() + firstByteTimeoutMs);
        while (got < count && usable()) {
            tickActivity();
            if (!usable())
                break;
            if (port_->bytesAvailable() == 0) {
                // The port's own read time-out for one more byte.
                waitForInput(clock_.monotonicMs() + readTimeoutConstantMs_ + 1);
                if (!usable() || port_->bytesAvailable() == 0)
                    break;
            }
            const qint64 read = port_->read(buffer + got, count - got);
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
    const qint64 queued = port_->write(bytes, count);
    QElapsedTimer spent;
    spent.start();
    while (usable() && port_->bytesToWrite() > 0 && spent.elapsed() < WriteTimeoutMs)
        port_->waitForBytesWritten(static_cast<int>(WriteTimeoutMs - spent.elapsed()));
    const bool failed = failurePending_ || queued < 0;
    reportPendingFailure();
    return failed ? 0 : static_cast<int>(queued);
}

bool LoggerLink::drainInput()
{
    if (!usable()) {
        reportPendingFailure();
        return false;
    }
    port_->readAll();
    // Fetch what the system still holds for us, without waiting for more.
    while (usable() && port_->waitForReadyRead(0))
        port_->readAll();
    if (usable())
        port_->readAll();
    const bool ok = usable();
    reportPendingFailure();
    return ok;
}

bool LoggerLink::exchangeFrame(const QByteArray &frame)
{
    const bool savedBusy = state_.Busy;
    state_.Busy = true;
    bool ok = false;
    if (port_->isOpen() && drainInput()) {
        writeToLogger(frame.constData(), static_cast<int>(frame.size()));
        QByteArray reply(FrameCodec::FrameReplySize, '\0');
        reply.truncate(readFromLogger(reply.data(), FrameCodec::FrameReplySize, FrameReplyTimeoutMs));
        ok = FrameCodec::isValidFrameReply(reply);
        if (ok)
            series_ = reply.mid(1, 2);
    }
    state_.Busy = savedBusy;
    return ok;
}

bool LoggerLink::sendFrame(const QByteArray &command)
{
    const QByteArray frame = FrameCodec::buildFrame(command);
    if (frame.isEmpty() || exchanging_)
        return false;
    const QScopedValueRollback<bool> guard(exchanging_, true);
    return exchangeFrame(frame);
}

bool LoggerLink::sendLoggerCommand(const QByteArray &command, QByteArray &reply, int count,
                                   int firstByteTimeoutMs, bool showBusy, bool *late)
{
    if (late)
        *late = false;
    const QByteArray frame = FrameCodec::buildFrame(command);
    // A command started from a window message while another one waits on the
    // line would mix the two replies: it fails at once, nothing is sent.
    if (frame.isEmpty() || count < 0 || exchanging_)
        return false;
    const QScopedValueRollback<bool> guard(exchanging_, true);
    const auto code = static_cast<uint8_t>(command.at(1));
    const bool blockRule = code == FrameCodec::BlockCommand && count >= 2;

    const bool hourglassWasShown = shell_.hourglassShown();
    const bool timerWasEnabled = shell_.eventsTimerEnabled();
    const bool savedBusy = state_.Busy;
    state_.Busy = true;
    shell_.setEventsTimerEnabled(false);
    // An operation that already shows the hourglass keeps its own busy state.
    const bool busyShownHere = showBusy && !hourglassWasShown;
    if (busyShownHere)
        shell_.beginBusy();

    reply = QByteArray(count, '\0');
    bool ok = exchangeFrame(frame);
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
                    readTimeoutConstantMs_ = LateByteReadTimeoutConstantMs;
                    char extra = 0;
                    const bool gotExtra = readFromLogger(&extra, 1, BlockTimeoutMs) == 1;
                    readTimeoutConstantMs_ = DefaultReadTimeoutConstantMs;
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

    if (busyShownHere)
        shell_.endBusy(false);
    shell_.setEventsTimerEnabled(timerWasEnabled);
    state_.Busy = savedBusy;
    return ok;
}

} // namespace kvr
