// The unattended collector, the real kvr-collector program against the
// line-paced simulated logger:
//  - BM_CollectorIdle: CPU (user + system) and resident memory of the
//    collector sitting online with nothing to fetch (KVR_IDLE_MEASURE_S,
//    default 60 s, after 10 s to settle);
//  - BM_CollectorRetrieval: 10,000 waiting events fetched through the
//    collector, from the first record handed out to the last acknowledged,
//    against the line's limit (100 records in a block round of about 1,024
//    bytes at 11,520 bytes a second);
//  - BM_Handover: a window's side taking the line (asking the collector,
//    the lock, the port opened and checked: ONLINE) and the collector taking
//    it back once the window has let go, over several rounds.
#include "../tests/link/SimProcess.h"
#include "../tests/support/FakeMessageService.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "common/FolderLock.h"
#include "service/CollectorSession.h"
#include "service/Handover.h"
#include "site/SiteData.h"
#include "site/SiteStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

using namespace kvr;

namespace {

constexpr double LineBytesPerSecond = 115200.0 / 10.0;
constexpr double LineLimitEventsPerSecond = LineBytesPerSecond / 1024.0 * 100.0;

double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

long residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Waits in an event loop, not by polling it: the collector and the
// simulator beside the benchmark need both cores.
void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool pumpUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        pump(5);
    }
    return true;
}

// A data folder for the simulator, the collector program and its log.
struct Site {
    QTemporaryDir dir;
    QString folder = dir.path() + u'/';
    QString record = dir.filePath(QStringLiteral("record.txt"));
    test::SimProcess sim;
    QProcess collector;
    QByteArray log;

    // prepare: run on the simulator before the collector starts.
    bool start(benchmark::State &st, const QStringList &simOptions, const std::function<bool()> &prepare = {})
    {
        if (!sim.start(QStringList{QStringLiteral("--record"), record} + simOptions)) {
            st.SkipWithError(qPrintable(sim.error()));
            return false;
        }
        if (prepare && !prepare()) {
            st.SkipWithError("the simulator could not be prepared");
            return false;
        }
        QFile ini(folder + QStringLiteral("KVR.INI"));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write("[Main]\r\nComPort=100\r\nAutoCheckTime=1\r\n[Ports]\r\nExtra=" +
                  sim.linkPath().toLocal8Bit() + "\r\n");
        ini.close();
        AppState state;
        state.AppDir = folder;
        SiteData site;
        test::FakeMessageService messages;
        if (!SiteStore(site, state, messages).SaveSiteData())
            return false;
        collector.setProgram(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kvr-collector")));
        collector.setArguments({QStringLiteral("--data-folder"), folder});
        QObject::connect(&collector, &QProcess::readyReadStandardError, &collector,
                         [this] { log += collector.readAllStandardError(); });
        collector.start();
        if (!collector.waitForStarted(10000) || !onlineCount(1, 20000)) {
            st.SkipWithError("the collector did not come online (build kvr-collector)");
            return false;
        }
        return true;
    }
    bool onlineCount(int n, int ms)
    {
        return pumpUntil([&] { return log.count("<5>ONLINE") >= n; }, ms);
    }
    // Reads the growing record every 100 ms, not at every pass of the loop:
    // a read of 10,000 lines each few milliseconds took a core from the
    // collector it measures.
    bool waitForAcknowledged(int n, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (recordLines("G ") < n) {
            if (t.elapsed() > ms)
                return false;
            pump(100);
        }
        return true;
    }
    int recordLines(const char *prefix) const
    {
        QFile f(record);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        int n = 0;
        while (!f.atEnd())
            n += f.readLine().startsWith(prefix) ? 1 : 0;
        return n;
    }
    ~Site()
    {
        collector.terminate();
        if (!collector.waitForFinished(10000))
            collector.kill();
    }
};

void BM_CollectorIdle(benchmark::State &st)
{
    bool ok = false;
    const int measure = std::max(1, qEnvironmentVariableIntValue("KVR_IDLE_MEASURE_S", &ok));
    for (auto _ : st) {
        Site site;
        if (!site.start(st, {}))
            return;
        pump(10000);
        const qint64 pid = site.collector.processId();
        const double before = cpuSeconds(pid);
        long peak = 0;
        for (int s = 0; s < (ok ? measure : 60); ++s) {
            pump(1000);
            peak = std::max(peak, residentKb(pid));
        }
        const double after = cpuSeconds(pid);
        st.counters["cpu_percent"] = (after - before) / (ok ? measure : 60) * 100.0;
        st.counters["rss_MB"] = double(peak) / 1024.0;
        st.counters["offline_lines"] = double(site.log.count("<5>OFFLINE"));
    }
}
BENCHMARK(BM_CollectorIdle)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_CollectorRetrieval(benchmark::State &st)
{
    constexpr int Events = 10000;
    for (auto _ : st) {
        Site site;
        if (!site.start(st, {}))
            return;
        site.sim.command(QStringLiteral("preload %1").arg(Events));
        if (!pumpUntil([&] { return site.recordLines("F ") > 0; }, 20000)) {
            st.SkipWithError("nothing handed out");
            return;
        }
        QElapsedTimer t;
        t.start();
        if (!site.waitForAcknowledged(Events, 120000)) {
            st.SkipWithError("not all acknowledged");
            return;
        }
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        st.counters["events_per_s"] = Events / seconds;
        st.counters["of_line_limit"] = Events / seconds / LineLimitEventsPerSecond;
        st.counters["rss_MB"] = double(residentKb(site.collector.processId())) / 1024.0;
    }
}
BENCHMARK(BM_CollectorRetrieval)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The road by itself through the collector: events the decoder files
// without a fetch of its own (egress switches), the logger's pauses left
// out, as the window's road is measured against the line's limit.
void BM_CollectorRetrievalNoFetches(benchmark::State &st)
{
    constexpr int Events = 10000;
    for (auto _ : st) {
        Site site;
        const auto inject = [&site] {
            for (int i = 0; i < Events; ++i) {
                QString failure;
                site.sim.command(
                    QStringLiteral("inject egress ctrl=%1 door=%2").arg(1 + i % 4).arg(1 + i % 2), &failure);
                if (!failure.isEmpty()) {
                    std::fprintf(stderr, "inject %d: %s\n", i, qPrintable(failure));
                    return false;
                }
            }
            return true;
        };
        if (!site.start(st, {QStringLiteral("--no-pauses")}, inject))
            return;
        // On coming online the collector takes one block and the rest at its
        // next tick: the clock starts once the retrieval proper runs.
        if (!site.waitForAcknowledged(300, 20000)) {
            st.SkipWithError("nothing handed out");
            return;
        }
        QElapsedTimer t;
        t.start();
        const int before = site.recordLines("G ");
        if (!site.waitForAcknowledged(Events, 120000)) {
            st.SkipWithError("not all acknowledged");
            return;
        }
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        st.counters["events_per_s"] = (Events - before) / seconds;
        st.counters["of_line_limit"] = (Events - before) / seconds / LineLimitEventsPerSecond;
        st.counters["rss_MB"] = double(residentKb(site.collector.processId())) / 1024.0;
    }
}
BENCHMARK(BM_CollectorRetrievalNoFetches)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_Handover(benchmark::State &st)
{
    constexpr int Rounds = 10;
    for (auto _ : st) {
        Site site;
        if (!site.start(st, {QStringLiteral("--rate"), QStringLiteral("600")}))
            return;
        SystemClock clock;
        std::vector<double> toOnline, takeBack;
        for (int round = 0; round < Rounds; ++round) {
            pump(1500);
            QElapsedTimer t;
            t.start();
            QLockFile lock(FolderLock::path(site.folder));
            lock.setStaleLockTime(0);
            if (!Handover::askToRelease(site.folder, [&] { return lock.tryLock(100); })) {
                st.SkipWithError("the collector did not let go");
                return;
            }
            auto window = std::make_unique<CollectorSession>(site.folder, clock);
            window->start();
            if (!pumpUntil([&] { return window->online(); }, 10000)) {
                st.SkipWithError("the window side did not come online");
                return;
            }
            toOnline.push_back(double(t.nsecsElapsed()) / 1e6);
            pump(1000);
            bool stopped = false;
            window->stop([&] { stopped = true; });
            pumpUntil([&] { return stopped; }, 10000);
            window.reset();
            t.restart();
            lock.unlock();
            if (!site.onlineCount(round + 2, 15000)) {
                st.SkipWithError("the collector did not take the line back");
                return;
            }
            takeBack.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::sort(toOnline.begin(), toOnline.end());
        std::sort(takeBack.begin(), takeBack.end());
        st.counters["window_online_median_ms"] = toOnline[toOnline.size() / 2];
        st.counters["window_online_max_ms"] = toOnline.back();
        st.counters["take_back_median_ms"] = takeBack[takeBack.size() / 2];
        st.counters["take_back_max_ms"] = takeBack.back();
    }
}
BENCHMARK(BM_Handover)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
