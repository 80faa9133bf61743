// Appending to and reading back the daily event log: 10,000 records, each
// append opening and closing the file as the program does for every event.
#include "collection/EventLogFile.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "common/LoggerTime.h"
#include "common/MessageService.h"
#include "events/DayFileRecord.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int Records = 10000;

// Answers OK at once, so a message raised during an append never holds up a timed run waiting for
// a person.
class NoBoxes : public kvr::MessageService {
public:
    kvr::MsgButton show(const kvr::MessageRequest &) override { return kvr::MsgOk; }
};

// The fixed zone keeps results independent of the machine's own; the monotonic time stands still
// at 0, so differences taken from it are zero.
class BerlinClock : public kvr::Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    QTimeZone zone() const override { return QTimeZone("Europe/Berlin"); }
    qint64 monotonicMs() const override { return 0; }
};

kvr::EventStruct sampleEvent(int i)
{
    // Minute and second come from i while the hour stays 9: i = 3725 gives 09:02:05. Times repeat
    // after 3,600 records, and all fall on the same day.
    return {kvr::LoggerTime::compose({2026, 3, 7, 9, i / 60 % 60, i % 60, false}),
            uint8_t(i % 8),
            uint8_t(i % 2),
            1,
            u"Jos\u00e9 Example"_s,
            u"Access Granted"_s,
            u"Front Door"_s};
}

void BM_AppendEvents(benchmark::State &bench)
{
    NoBoxes boxes;
    BerlinClock clock;
    for (auto _ : bench) {
        // The fresh folder and log are set up off the clock, so each pass starts without files
        // from the last.
        bench.PauseTiming();
        QTemporaryDir dir;
        kvr::AppState state;
        state.AppDir = dir.path() + u'/';
        kvr::EventLogFile log(state, boxes, clock);
        bench.ResumeTiming();
        for (int i = 0; i < Records; ++i)
            benchmark::DoNotOptimize(log.AppendEventToFile(sampleEvent(i)));
    }
    bench.SetItemsProcessed(bench.iterations() * Records);
}
BENCHMARK(BM_AppendEvents)->Unit(benchmark::kMillisecond);

void BM_ReadEvents(benchmark::State &bench)
{
    QTemporaryDir dir;
    QByteArray all;
    for (int i = 0; i < Records; ++i)
        all += kvr::DayFileRecord::encode(sampleEvent(i));
    const QString path = dir.filePath(u"EL260307.KVR"_s);
    {
        // Leaving this block closes the file and flushes its buffer, which must happen before the
        // timed loop opens it again.
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(all) != all.size()) {
            bench.SkipWithError("cannot write the sample file");
            return;
        }
    }
    for (auto _ : bench) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            bench.SkipWithError("cannot open the sample file");
            return;
        }
        kvr::EventStruct event;
        int count = 0;
        // A false result ends the loop whatever its cause; the count below tells a full read from
        // one that stopped early.
        while (kvr::DayFileRecord::read(file, event))
            ++count;
        if (count != Records)
            bench.SkipWithError("wrong record count");
    }
    bench.SetItemsProcessed(bench.iterations() * Records);
}
BENCHMARK(BM_ReadEvents)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
