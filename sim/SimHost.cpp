#include "SimHost.h"

#include <QDateTime>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kvr::sim {

namespace {

DeviceConfig configFrom(const SimOptions &o)
{
    DeviceConfig c;
    c.clockAtStart = QDateTime::currentDateTime(); // the logger shows local wall time until set
    c.series = o.series;
    c.seed = o.seed;
    c.eventsPerMinute = o.rate;
    c.bufferCapacity = o.bufferCapacity;
    c.operationScale = o.operationScale;
    c.preload = o.preload;
    return c;
}

void printToStdout(const QString &line)
{
    std::fputs((line + u'\n').toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

SimHost::SimHost(const SimOptions &options, QObject *parent)
    : QObject(parent), m_device((m_clock.start(), configFrom(options))),
      m_out(options.pace ? OutputScheduler::LineByteUs : 0.0), m_control(m_device, this), m_options(options),
      m_print(printToStdout)
{
    m_pty.setLinkPath(options.link);
    for (const QString &fault : options.faults) {
        QString ignored; // checked when the options were parsed
        m_device.faults().apply(fault, &ignored);
    }

    m_writeTimer.setSingleShot(true);
    m_writeTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_writeTimer, &QTimer::timeout, this, &SimHost::writeDue);
    m_tickTimer.setInterval(50);
    connect(&m_tickTimer, &QTimer::timeout, this, &SimHost::tick);
    m_replugTimer.setSingleShot(true);
    // An unplug lasts what was asked: a coarse timer may end it 5 % early.
    m_replugTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_replugTimer, &QTimer::timeout, this, [this] {
        QString error;
        if (!isPlugged() && !replug(&error))
            std::fprintf(stderr, "kvr1-sim: replug failed: %s\n", qPrintable(error));
    });
    m_socket.setHandler([this](const QString &line) { return runCommand(line); });
}

SimHost::~SimHost()
{
    m_socket.close();
    delete m_lineNotifier;
    m_lineNotifier = nullptr;
    m_pty.close();
}

bool SimHost::start(QString *error)
{
    if (!m_options.record.isEmpty()) {
        m_record.setFileName(m_options.record);
        if (!m_record.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            *error = u"cannot write %1: %2"_s.arg(m_options.record, m_record.errorString());
            return false;
        }
        // One line per record, written at once: the record survives a kill.
        m_device.setLedger([this](char command, QByteArrayView records) {
            QByteArray lines;
            for (qsizetype at = 0; at + EventBuffer::RecordSize <= records.size(); at += EventBuffer::RecordSize)
                lines += command + QByteArray(" ") + records.sliced(at, EventBuffer::RecordSize).toByteArray().toHex() + '\n';
            m_record.write(lines);
        });
        // "! <ms since 1970> <fault> <command code>": when each fault struck.
        m_device.faults().setObserver([this](Fault f, int code) {
            m_record.write(u"! %1 %2 %3\n"_s.arg(QDateTime::currentMSecsSinceEpoch())
                               .arg(FaultPlan::nameOf(f))
                               .arg(code)
                               .toLatin1());
        });
    }
    if (!plugIn(error))
        return false;
    m_print(m_pty.devicePath()); // the first line: where the logger is
    if (!m_options.control.isEmpty() && !m_socket.listen(m_options.control, error))
        return false;
    if (m_options.readStdin) {
        m_stdinNotifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
        connect(m_stdinNotifier, &QSocketNotifier::activated, this, &SimHost::readStdin);
    }
    m_tickTimer.start();
    return true;
}

bool SimHost::plugIn(QString *error)
{
    if (!m_pty.open(error))
        return false;
    m_lineNotifier = new QSocketNotifier(m_pty.masterFd(), QSocketNotifier::Read, this);
    connect(m_lineNotifier, &QSocketNotifier::activated, this, &SimHost::readLine);
    Q_EMIT plugChanged(true);
    return true;
}

void SimHost::unplug(int replugAfterMs)
{
    if (isPlugged()) {
        m_lineNotifier->setEnabled(false);
        m_lineNotifier->deleteLater(); // we may be inside its signal
        m_lineNotifier = nullptr;
        m_pty.close();
        m_out.clear(); // what was on its way is lost with the cable
        m_writeTimer.stop();
        m_device.lineLost();
        m_print(u"unplugged"_s);
        Q_EMIT plugChanged(false);
    }
    if (replugAfterMs >= 0)
        m_replugTimer.start(replugAfterMs);
    else
        m_replugTimer.stop();
}

bool SimHost::replug(QString *error)
{
    m_replugTimer.stop();
    if (isPlugged()) {
        *error = u"already plugged in at %1"_s.arg(devicePath());
        return false;
    }
    if (!plugIn(error))
        return false;
    m_print(u"plugged in at %1"_s.arg(devicePath()));
    return true;
}

void SimHost::quit()
{
    QTimer::singleShot(0, this, [this] { Q_EMIT quitRequested(); });
}

QStringList SimHost::runCommand(const QString &line)
{
    const QStringList answer = m_control.execute(line, nowMs());
    pumpOutput();
    return answer;
}

void SimHost::readLine()
{
    bool failed = false;
    const QByteArray bytes = m_pty.readAll(&failed);
    if (!bytes.isEmpty())
        m_device.receive(bytes, nowMs());
    pumpOutput();
    int downMs = 0;
    if (m_device.takeUnplugRequest(&downMs))
        unplug(downMs);
    else if (failed) {
        std::fprintf(stderr, "kvr1-sim: the pseudo-terminal failed; making a new one\n");
        unplug(100);
    }
}

void SimHost::pumpOutput()
{
    const QList<OutputChunk> chunks = m_device.takeOutput();
    if (!isPlugged())
        return;
    const qint64 now = nowUs();
    for (OutputChunk c : chunks) {
        if (!m_options.pauses)
            c.gapMs = 0;
        m_out.enqueue(c, now);
    }
    writeDue();
}

void SimHost::writeDue()
{
    // A millisecond timer rounds every wait up to the next millisecond, which
    // would add up to a millisecond to each reply the logger gives. Short
    // waits are slept exactly instead, a few milliseconds at a time, so the
    // line keeps its pace and the control channel its turn.
    const qint64 startedUs = nowUs();
    for (;;) {
        const qint64 now = nowUs();
        const QByteArray bytes = m_out.due(now);
        if (!bytes.isEmpty()) {
            const qsizetype n = m_pty.write(bytes);
            if (n < 0) {
                std::fprintf(stderr, "kvr1-sim: write to the pseudo-terminal failed\n");
                m_out.clear();
                return;
            }
            m_out.consumed(n, now);
            if (n < bytes.size()) { // the line's buffer is full: try again shortly
                m_writeTimer.start(2);
                return;
            }
            continue;
        }
        const qint64 next = m_out.nextDueUs();
        if (next < 0)
            return;
        const qint64 waitUs = next - nowUs();
        if (waitUs <= 0)
            continue;
        if (waitUs < ExactWaitUs) {
            if (nowUs() - startedUs + waitUs > ExactWaitUs) {
                m_writeTimer.start(0); // let the event loop in, then go on
                return;
            }
            ::usleep(useconds_t(waitUs));
            continue;
        }
        // Wake a little early; the last part is slept exactly.
        m_writeTimer.start(int(qMin<qint64>((waitUs - ExactWaitUs / 2) / 1000, 86400000)));
        return;
    }
}

void SimHost::tick()
{
    m_device.advanceTo(nowMs());
    pumpOutput();
}

void SimHost::readStdin()
{
    char buf[4096];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        // End of input (or a background job that may not read its terminal):
        // keep running on the socket and the line alone.
        m_stdinNotifier->setEnabled(false);
        return;
    }
    m_stdinBuffer.append(buf, n);
    qsizetype nl;
    while ((nl = m_stdinBuffer.indexOf('\n')) >= 0) {
        const QString line = QString::fromLocal8Bit(m_stdinBuffer.left(nl)).trimmed();
        m_stdinBuffer.remove(0, nl + 1);
        for (const QString &l : runCommand(line))
            m_print(l);
    }
    if (m_stdinBuffer.size() > 4096)
        m_stdinBuffer.clear();
}

} // namespace kvr::sim
