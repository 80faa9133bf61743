// The users' bulk transfers against the simulated logger at the pace of a
// real 115200 baud line, and opening the users window.
//
//   BM_FetchAllUsers   "Get from KVR1": one 'B' transaction. On the wire: the
//                      frame (6), frame reply and acknowledgement (4), 800
//                      records of 49 bytes and 2 trailing bytes: 39,212
//                      bytes, 3.40 s at 11,520 bytes a second.
//   BM_SendAllUsers    "Send to KVR1": 800 transactions of command 18, each
//                      a 57-byte frame, its reply and acknowledgement: 61
//                      bytes, 48,800 in all, 4.24 s. The simulator paces
//                      only what it sends; a pseudo-terminal takes the
//                      program's frames at once. /1 holds each frame back
//                      for its line time (57 bytes, 4.95 ms) as a real line
//                      would; /0 does not, which shows the program's own
//                      share.
//   BM_OpenUsersWindow the users window with 800 named users and eight
//                      two-door controllers, built and painted once.
//
// of_wire is the time taken as a multiple of the line's own time.
#include "../tests/link/SimProcess.h"
#include "../tests/support/FakeMessageService.h"
#include "../tests/support/FakeShell.h"
#include "../tests/support/QuietConnectionView.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "link/ConnectionView.h"
#include "link/LoggerConnection.h"
#include "link/LoggerLink.h"
#include "link/SerialPortScanner.h"
#include "site/CodeText.h"
#include "site/SiteDataFile.h"
#include "site/UserTransfer.h"
#include "site/UserUpdate.h"
#include "site/UsersModel.h"
#include "site/ui/TDisplayUsersForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace kvr;

namespace {

constexpr double LineBytesPerSecond = 115200.0 / 10.0;
constexpr double FetchWireBytes = 6 + 4 + 39202;
constexpr double SendWireBytes = 800 * (57 + 4);

// The line-paced simulator (demonstration site, no traffic) and the
// program's link, online, on it.
struct Line {
    test::SimProcess sim;
    AppState state;
    std::unique_ptr<SiteData> site = std::make_unique<SiteData>();
    test::FakeMessageService messages;
    test::FakeShell shell;
    SystemClock clock;
    LoggerLink link{state, shell, clock};
    SerialPortScanner scanner{[this] { return QStringList{sim.linkPath()}; }};
    test::QuietConnectionView view;
    std::unique_ptr<LoggerConnection> connection;

    // loggerPauses: the simulated logger's own 1 ms before each frame reply
    // and 2 ms before data, as a real one pauses; without them what the
    // round trips cost besides the bytes is the program's.
    bool start(benchmark::State &st, bool loggerPauses = true)
    {
        QStringList options{QStringLiteral("--op-scale"), QStringLiteral("0")};
        if (!loggerPauses)
            options << QStringLiteral("--no-pauses");
        if (!sim.start(options)) {
            st.SkipWithError(qPrintable(sim.error()));
            return false;
        }
        SiteDataFile::setDefaults(*site);
        connection = std::make_unique<LoggerConnection>(state, link, scanner, view, messages, shell);
        connection->refreshPortList();
        connection->openLoggerPort(SerialPortScanner::FirstExtraNumber, true, false);
        if (!state.Online) {
            st.SkipWithError("the logger does not answer");
            return false;
        }
        return sim.waitForQuietLine();
    }
};

void BM_FetchAllUsers(benchmark::State &st)
{
    for (auto _ : st) {
        st.PauseTiming();
        Line line;
        if (!line.start(st))
            return;
        UserTransfer transfer(line.link, line.shell, line.messages, *line.site);
        st.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const bool ok = transfer.FetchAllLoggerUsers();
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        st.PauseTiming();
        if (!ok)
            st.SkipWithError("the fetch failed");
        st.counters["seconds"] = seconds;
        st.counters["of_wire"] = seconds / (FetchWireBytes / LineBytesPerSecond);
        st.ResumeTiming();
    }
}
BENCHMARK(BM_FetchAllUsers)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The link, with each frame held back for the time its bytes take on the line.
class PacedChannel : public LoggerChannel {
public:
    explicit PacedChannel(LoggerChannel &link) : m_link(link) {}
    bool sendLoggerCommand(const QByteArray &command, QByteArray &reply, int count, int firstByteTimeoutMs,
                           bool showBusy, bool *late) override
    {
        waitLineTime(command);
        return m_link.sendLoggerCommand(command, reply, count, firstByteTimeoutMs, showBusy, late);
    }
    bool sendFrame(const QByteArray &command) override
    {
        waitLineTime(command);
        return m_link.sendFrame(command);
    }

private:
    // Three 0x40 bytes, the command buffer, the checksum. The program waits
    // for its reply meanwhile, so sleeping here leaves the CPU to the
    // simulator as a real line would (oversleeping adds some 0.05 ms).
    static void waitLineTime(const QByteArray &command)
    {
        const double seconds = double(command.size() + 4) / LineBytesPerSecond;
        std::this_thread::sleep_for(std::chrono::nanoseconds(qint64(seconds * 1e9)));
    }
    LoggerChannel &m_link;
};

void BM_SendAllUsers(benchmark::State &st)
{
    const bool paceFrames = st.range(0) != 0;
    const bool loggerPauses = st.range(1) != 0;
    for (auto _ : st) {
        st.PauseTiming();
        Line line;
        if (!line.start(st, loggerPauses))
            return;
        for (int i = 0; i < UserCount; i += 2) {
            CodeBytes code;
            (void)TextToCode(QString::number(100000 + i), code);
            line.site->Users[size_t(i)] = {QStringLiteral("User %1").arg(i), code, {1, 5, 0, 0, 0, 0, 0, 0}, 7};
        }
        PacedChannel paced(line.link);
        LoggerChannel &channel = paceFrames ? static_cast<LoggerChannel &>(paced) : line.link;
        UserTransfer transfer(channel, line.shell, line.messages, *line.site);
        st.ResumeTiming();
        QElapsedTimer t;
        t.start();
        const bool failed = !transfer.SendAllUsersToLogger();
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        st.PauseTiming();
        if (failed)
            st.SkipWithError("the send failed");
        st.counters["seconds"] = seconds;
        st.counters["of_wire"] = seconds / (SendWireBytes / LineBytesPerSecond);
        st.counters["ms_per_user"] = seconds * 1000.0 / UserCount;
        st.ResumeTiming();
    }
}
BENCHMARK(BM_SendAllUsers)->Args({0, 1})->Args({1, 1})->Args({1, 0})->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

class NoDialogs : public FileDialogs {
public:
    QString getSaveFileName(const QString &, const QString &, const QStringList &, int &) override { return {}; }
    QString getOpenFileName(const QString &, const QString &, const QStringList &) override { return {}; }
};

class NoChannel : public LoggerChannel {
public:
    bool sendLoggerCommand(const QByteArray &, QByteArray &, int, int, bool, bool *) override { return false; }
    bool sendFrame(const QByteArray &) override { return false; }
};

void BM_OpenUsersWindow(benchmark::State &st)
{
    auto site = std::make_unique<SiteData>();
    SiteDataFile::setDefaults(*site);
    for (int c = 0; c < ControllerCount; ++c)
        site->Controllers[size_t(c)].Type = 6;
    for (int i = 0; i < UserCount; ++i) {
        CodeBytes code;
        (void)TextToCode(QString::number(100000 + i * 7), code);
        site->Users[size_t(i)] = {QStringLiteral("User number %1").arg(i), code, {1, 5, 6, 9, 10, 2, 4, 8}, 0};
    }
    AppState state;
    state.DisplayFont = QFont(QStringLiteral("Courier New"), 8);
    test::FakeMessageService messages;
    test::FakeShell shell;
    SystemClock clock;
    NoChannel channel;
    NoDialogs dialogs;
    UserUpdate update(*site, state, channel, shell, messages, clock, {});
    for (auto _ : st) {
        TDisplayUsersForm window(state, *site, messages, dialogs, update, {});
        window.show();
        // Until the first paint of the list is done.
        QApplication::processEvents();
        benchmark::DoNotOptimize(window.model()->rowCount());
        window.hide();
    }
}
BENCHMARK(BM_OpenUsersWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
