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
            error_ = QStringLiteral("no simulator at ") + programPath() + QStringLiteral(" (build kvr1-sim)");
            return false;
        }
        process_.setProgram(programPath());
        process_.setArguments(QStringList{QStringLiteral("--link"), linkPath()} + options);
        // Its own complaints (and a sanitizer's) belong in the test's output.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (!process_.waitForStarted(10000)) {
            error_ = process_.errorString();
            return false;
        }
        device_ = readLine(20000);
        if (!device_.startsWith(QStringLiteral("/dev/"))) {
            error_ = QStringLiteral("the simulator did not name its device: ") + device_;
            return false;
        }
        return true;
    }

    QString error() const { return error_; }
    QString linkPath() const { return dir_.filePath(QStringLiteral("kvr1")); }
    QString devicePath() const { return device_; }
    qint64 pid() const { return process_.processId(); }

    // One control command; its answer lines without the closing "ok". A
    // command answered with "error: ..." gives that line in *failure.
    // Lines the simulator prints by itself ("unplugged", "plugged in at")
    // may come first.
    QStringList command(const QString &line, QString *failure = nullptr)
    {
        process_.write((line + u'\n').toLocal8Bit());
        process_.waitForBytesWritten(5000);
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
            process_.waitForReadyRead(5);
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
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.write("quit\n");
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

private:
    // A line of standard output; a null string when none came in time.
    QString readLine(int guardMs)
    {
        QDeadlineTimer deadline(guardMs);
        while (!process_.canReadLine()) {
            if (process_.state() == QProcess::NotRunning || deadline.hasExpired())
                return {};
            process_.waitForReadyRead(int(std::clamp<qint64>(deadline.remainingTime(), 1, 100)));
        }
        QByteArray line = process_.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        return QString::fromLocal8Bit(line);
    }

    QTemporaryDir dir_;
    QProcess process_;
    QString device_;
    QString error_;
};

} // namespace kvr::test
