// Time of one logger transaction over a pseudo-terminal: a command the logger
// never answers (the frame-reply wait plus one read) and a presence check the
// logger answers at once.
#include "../tests/link/PtyPeer.h"
#include "../tests/support/FakeShell.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "link/LoggerLink.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

using kvr::test::PtyPeer;

struct Bench {
    kvr::AppState state;
    kvr::test::FakeShell shell;
    kvr::SystemClock clock;
    PtyPeer peer;
    kvr::LoggerLink link{state, shell, clock};

    Bench()
    {
        link.setPortName(peer.path());
        link.open();
    }
};

void BM_CommandToSilentLogger(benchmark::State &st)
{
    Bench b;
    QByteArray reply;
    for (auto _ : st) {
        const bool ok = b.link.sendLoggerCommand(QByteArray("\x01\x45", 2), reply, 2, 200, false);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_CommandToSilentLogger)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PingAnsweringLogger(benchmark::State &st)
{
    Bench b;
    b.peer.setResponder(
        [](const QByteArray &) { return std::vector<PtyPeer::Chunk>{{PtyPeer::frameReply()}}; });
    for (auto _ : st) {
        const bool ok = b.link.sendFrame(QByteArray("\x01\x70", 2));
        if (!ok)
            st.SkipWithError("no answer");
    }
}
BENCHMARK(BM_PingAnsweringLogger)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // The serial port needs an event dispatcher on this thread.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
