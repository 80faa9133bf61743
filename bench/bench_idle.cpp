// CPU the program takes while it sits online with nothing to fetch: the real
// kvr program, copied into a fresh folder with its settings and data file,
// against the line-paced simulated logger without traffic. After it has
// settled, the CPU time of its process (user + system, /proc/PID/stat) is
// taken over the measuring time; the simulator's is shown beside it.
//
// KVR_IDLE_SETTLE_S (default 10) and KVR_IDLE_MEASURE_S (default 60) change
// the two times. The program runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise (e.g. xcb under Xvfb).
#include "../tests/link/SimProcess.h"
#include "../tests/support/FakeMessageService.h"
#include "collection/EventLogFile.h"
#include "common/AppState.h"
#include "events/DayFileRecord.h"
#include "site/SiteData.h"
#include "site/SiteStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>
#include <unistd.h>

using namespace kvr;

namespace {

int secondsFromEnvironment(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// utime + stime of a process, in seconds; -1 when it is gone.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The name in brackets may hold blanks; the fields count from behind it.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // Fields 14 and 15 of the line; 12 and 13 after the name.
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

void waitSeconds(int seconds)
{
    QThread::sleep(static_cast<unsigned long>(seconds));
}

// The software events the program logged so far (its month files).
QStringList softwareActions(const QString &appDir)
{
    QStringList actions;
    const QDir logs(appDir + QStringLiteral("logs"));
    for (const QString &name : logs.entryList({QStringLiteral("EL????00.KVR")}, QDir::Files, QDir::Name)) {
        QFile file(logs.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        EventStruct e;
        while (DayFileRecord::read(file, e))
            actions.append(e.ActionText);
    }
    return actions;
}

void BM_IdleOnline(benchmark::State &st)
{
    const int settle = secondsFromEnvironment("KVR_IDLE_SETTLE_S", 10);
    const int measure = secondsFromEnvironment("KVR_IDLE_MEASURE_S", 60);
    for (auto _ : st) {
        // The logger: line-paced, no traffic.
        test::SimProcess sim;
        if (!sim.start({})) {
            st.SkipWithError(qPrintable(sim.error()));
            return;
        }

        // The program's folder: the program, its data file (so the first
        // start has nothing to complain about) and its settings.
        QTemporaryDir dir;
        const QString appDir = dir.path() + QLatin1Char('/');
        const QString program = appDir + QStringLiteral("kvr");
        if (!QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kvr")),
                         program)) {
            st.SkipWithError("no kvr beside the benchmark (build the kvr target)");
            return;
        }
        {
            AppState state;
            state.AppDir = appDir;
            auto site = std::make_unique<SiteData>();
            test::FakeMessageService messages;
            SiteStore store(*site, state, messages);
            [[maybe_unused]] const bool read = store.LoadSiteData(false); // no file yet: the defaults
            if (!store.SaveSiteData()) {
                st.SkipWithError("cannot write KVR.DAT");
                return;
            }
        }
        QFile ini(appDir + QStringLiteral("KVR.INI"));
        if (!ini.open(QIODevice::WriteOnly) ||
            ini.write((QStringLiteral("[Ports]\r\nExtra=") + sim.linkPath() + QStringLiteral("\r\n"))
                          .toLocal8Bit()) < 0) {
            st.SkipWithError("cannot write KVR.INI");
            return;
        }
        ini.close();

        QProcess kvr;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Its single-instance lock lives in the temporary folder: a program
        // running elsewhere on this machine must not keep this one from starting.
        env.insert(QStringLiteral("TMPDIR"), dir.path());
        kvr.setProcessEnvironment(env);
        kvr.setWorkingDirectory(dir.path());
        kvr.setProcessChannelMode(QProcess::ForwardedChannels);
        kvr.start(program, {});
        if (!kvr.waitForStarted(10000)) {
            st.SkipWithError("kvr does not start");
            return;
        }

        waitSeconds(settle);
        const QStringList actions = softwareActions(appDir);
        if (kvr.state() != QProcess::Running ||
            actions.value(actions.size() - 1) != QStringLiteral("Online")) {
            st.SkipWithError(qPrintable(QStringLiteral("the program is not online; its events: ") +
                                        actions.join(QStringLiteral(", "))));
            kvr.kill();
            kvr.waitForFinished(5000);
            return;
        }
        const double kvrBefore = cpuSeconds(kvr.processId());
        const double simBefore = cpuSeconds(sim.pid());
        waitSeconds(measure);
        const double kvrAfter = cpuSeconds(kvr.processId());
        const double simAfter = cpuSeconds(sim.pid());
        const bool stillOnline = softwareActions(appDir).size() == actions.size();

        kvr.terminate();
        if (!kvr.waitForFinished(10000)) {
            kvr.kill();
            kvr.waitForFinished(5000);
        }
        if (kvrBefore < 0 || kvrAfter < 0 || !stillOnline) {
            st.SkipWithError("the program went away or offline while it was measured");
            return;
        }
        st.counters["kvr_cpu_percent"] = (kvrAfter - kvrBefore) / measure * 100.0;
        st.counters["sim_cpu_percent"] = (simAfter - simBefore) / measure * 100.0;
        st.counters["measured_s"] = measure;
    }
}
BENCHMARK(BM_IdleOnline)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
