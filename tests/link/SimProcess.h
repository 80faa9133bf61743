#pragma once
// The simulated logger as its own program, for tests and benchmarks that run
// the program's link against it: kvr1-sim started with QProcess on a link in
// a fresh folder, driven by its text commands on standard input. Header-only
// so the event tests and the benchmarks can use it as well.
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace kvr::test {

class SimProcess {
public:
    // One stored event as the simulator lists it.
    struct StoredEvent {
        int index = 0;
        QByteArray raw; // the 10 bytes
        bool delivered = false;
    };

    SimProcess() = default;
    ~SimProcess() { stop(); }
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // $KVR1_SIM, else kvr1-sim beside the running program (the build puts
    // every program into one bin folder).
    static QString programPath()
    {
        const QString fromEnvironment = qEnvironmentVariable("KVR1_SIM");
        if (!fromEnvironment.isEmpty())
            return fromEnvironment;
        return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kvr1-sim"));
    }

    // Starts the simulator with its link in a fresh folder and the given
    // options; true once it has named its device.
    bool start(const QStringList &options)
    {
        if (!QFileInfo(programPath()).isExecutable()) {
            m_error = QStringLiteral("no simulator at ") + programPath() + QStringLiteral(" (build kvr1-sim)");
            return false;
        }
        m_process.setProgram(programPath());
        m_process.setArguments(QStringList{QStringLiteral("--link"), linkPath()} + options);
        // Its own complaints (and a sanitizer's) belong in the test's output.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        if (!m_process.waitForStarted(10000)) {
            m_error = m_process.errorString();
            return false;
        }
        m_device = readLine(20000);
        if (!m_device.startsWith(QStringLiteral("/dev/"))) {
            m_error = QStringLiteral("the simulator did not name its device: ") + m_device;
            return false;
        }
        return true;
    }

    QString error() const { return m_error; }
    QString linkPath() const { return m_dir.filePath(QStringLiteral("kvr1")); }
    QString devicePath() const { return m_device; }
    qint64 pid() const { return m_process.processId(); }

    // One control command; its answer lines without the closing "ok". A
    // command answered with "error: ..." gives that line in *failure.
    // Lines the simulator prints by itself ("unplugged", "plugged in at")
    // may come first.
    QStringList command(const QString &line, QString *failure = nullptr)
    {
        m_process.write((line + u'\n').toLocal8Bit());
        m_process.waitForBytesWritten(5000);
        QStringList answer;
        for (;;) {
            const QString l = readLine(30000);
            if (l == QStringLiteral("ok"))
                return answer;
            if (l.startsWith(QStringLiteral("error: ")) || l.isNull()) {
                if (failure)
                    *failure = l.isNull() ? QStringLiteral("no answer") : l;
                return answer;
            }
            answer.append(l);
        }
    }

    // Waits until the simulator has put every byte of its answers on the
    // line, so what a test sends next cannot meet the tail of an earlier one.
    bool waitForQuietLine(int guardMs = 10000)
    {
        static const QRegularExpression queued(QStringLiteral("^output queued (\\d+) bytes$"));
        for (QDeadlineTimer deadline(guardMs); !deadline.hasExpired();) {
            for (const QString &l : command(QStringLiteral("status"))) {
                const auto m = queued.match(l);
                if (m.hasMatch() && m.captured(1).toInt() == 0)
                    return true;
            }
            m_process.waitForReadyRead(5);
        }
        return false;
    }

    // Every stored event, oldest first; delivered = before the read position.
    std::vector<StoredEvent> storedEvents()
    {
        static const QRegularExpression row(
            QStringLiteral("^([ >])\\s*(\\d+)  ((?:[0-9a-f]{2} ){9}[0-9a-f]{2})"));
        std::vector<StoredEvent> events;
        bool reachedReadPosition = false;
        const QStringList lines = command(QStringLiteral("events 1000000"));
        for (const QString &l : lines) {
            const auto m = row.match(l);
            if (!m.hasMatch())
                continue;
            if (m.captured(1) == QStringLiteral(">"))
                reachedReadPosition = true;
            events.push_back(
                {m.captured(2).toInt(), QByteArray::fromHex(m.captured(3).toLatin1()), !reachedReadPosition});
        }
        return events;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("quit\n");
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    // A line of standard output; a null string when none came in time.
    QString readLine(int guardMs)
    {
        QDeadlineTimer deadline(guardMs);
        while (!m_process.canReadLine()) {
            if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
                return {};
            m_process.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 100)));
        }
        QByteArray line = m_process.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        return QString::fromLocal8Bit(line);
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_device;
    QString m_error;
};

} // namespace kvr::test
