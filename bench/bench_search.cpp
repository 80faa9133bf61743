// "All Events" over 1, 3 and 10 years of log files of a busy site (2,000
// events a day), from OK to the events window ready to scroll, with the
// peak resident memory of the process; a search for one door and one user;
// saving and exporting the list; against a plain read of the same files.
//
// The files are made by the run itself from a seed (--seed N, default
// 12345) in a temporary folder (TMPDIR, else /tmp) that goes when the run
// ends: ten years are 3,773 files, about 315 MB. Only as many years are
// made as the benchmarks chosen need.
#include "common/AppState.h"
#include "common/LoggerTime.h"
#include "events/DayFileRecord.h"
#include "events/LogFileSelection.h"
#include "history/EventListSave.h"
#include "history/EventSearch.h"
#include "history/FoundEventsModel.h"
#include "history/ui/TEventsListForm.h"
#include "reports/Attendance.h"
#include "reports/ReportAccesses.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

#include <sys/resource.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace {

constexpr int EventsPerDay = 2000;
// The years end with this one: ten years are 2016 to 2025.
constexpr int LastYear = 2025;
const QTimeZone Zone("Europe/Berlin");
uint32_t Seed = 12345;

// The made years, from the first day made to the end of LastYear.
struct Logs {
    std::unique_ptr<QTemporaryDir> dir;
    QString folder;
    QDate firstDay{LastYear + 1, 1, 1};
    qint64 bytes = 0;
};
Logs &logs()
{
    static Logs made;
    return made;
}

// One day: users with names, a few doors, the usual mix of kinds, in
// receiving order with every 500th record fetched late behind newer ones;
// summer stamps carry the daylight-saving mark. Each day has its own random
// sequence, so a day's file is the same however many years are made.
void makeDay(const QDate &day, QByteArray &file, QByteArray &software)
{
    static const QStringList names = [] {
        QStringList n;
        for (int i = 0; i < 800; ++i)
            n.append(i % 5 == 0 ? u"User #%1"_s.arg(i, 3, 10, QLatin1Char('0'))
                                : u"Person %1 Example"_s.arg(i));
        return n;
    }();
    static const QStringList doors{u"Front Door"_s, u"Back Door"_s, u"Store Room"_s, u"Office"_s,
                                   u"Garage"_s};
    static const uint8_t kinds[] = {1, 1, 1, 1, 1, 1, 1, 1, 5, 12, 10, 11, 8, 2, 200};
    std::mt19937 random(Seed ^ uint32_t(day.toJulianDay() * 2654435761u));
    const bool summer = Zone.isDaylightTime(QDateTime(day, QTime(12, 0), Zone));
    for (int i = 0; i < EventsPerDay; ++i) {
        int second = int(qint64(i) * 86000 / EventsPerDay);
        if (i % 500 == 499)
            second -= 3000; // fetched late
        second = qMax(0, second);
        // Stamps in standard time with the mark in summer, shown one hour
        // later; kept on the same day.
        const int shown = summer ? qMax(0, second - 3600) : second;
        kvr::EventStruct e;
        e.Time = kvr::LoggerTime::compose(
            {day.year(), day.month(), day.day(), shown / 3600, shown / 60 % 60, shown % 60, summer});
        e.Kind = kinds[random() % std::size(kinds)];
        e.Controller = uint8_t(random() % 4);
        e.Door = uint8_t(random() % 2);
        e.EventText = e.Kind == 200 ? u"Logger Power Up"_s : names[int(random() % 800)];
        e.ActionText = e.Kind == 12 ? u"Invalid Code"_s : u"Access Granted"_s;
        e.DoorText = doors[int(random() % doors.size())];
        file += kvr::DayFileRecord::encode(e);
        if (i % 400 == 0) {
            const kvr::EventStruct s{e.Time, 0, 0, kvr::SoftwareEventKind, u"Logged On"_s, u"admin"_s, {}};
            software += kvr::DayFileRecord::encode(s);
        }
    }
}

// Makes the years ending with LastYear that are not there yet.
const Logs &logsOf(int years)
{
    Logs &l = logs();
    if (!l.dir) {
        l.dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + u"/bench_search-XXXXXX"_s);
        l.folder = l.dir->path() + u"/logs/"_s;
        QDir().mkpath(l.folder);
    }
    const QDate first(LastYear - years + 1, 1, 1);
    for (QDate month = first; month < l.firstDay; month = month.addMonths(1)) {
        QByteArray software;
        for (QDate day = month; day.month() == month.month() && day.year() == month.year();
             day = day.addDays(1)) {
            QByteArray file;
            makeDay(day, file, software);
            QFile out(l.folder + kvr::LogFileSelection::dayFileName(day));
            if (out.open(QIODevice::WriteOnly))
                out.write(file);
            l.bytes += file.size();
        }
        QFile out(l.folder + kvr::LogFileSelection::monthFileName(month));
        if (out.open(QIODevice::WriteOnly))
            out.write(software);
        l.bytes += software.size();
    }
    if (first < l.firstDay)
        l.firstDay = first;
    return l;
}

kvr::SearchRequest allEvents(int years)
{
    kvr::SearchRequest r;
    r.folder = logsOf(years).folder;
    r.from = QDateTime(QDate(LastYear - years + 1, 1, 1), QTime(0, 0));
    r.to = QDateTime(QDate(LastYear, 12, 31), QTime(23, 59));
    r.filter.doors.fill(true);
    r.zone = Zone;
    return r;
}

// Selected Events for door 1 of controller 1 and one user.
kvr::SearchRequest oneDoorOneUser(int years)
{
    kvr::SearchRequest r = allEvents(years);
    r.filter.mode = kvr::EventFilter::Mode::Selected;
    r.filter.doors.fill(false);
    r.filter.doors[0] = true;
    r.filter.setName(u"Person 123 Example"_s);
    return r;
}

qint64 statusKb(const char *field)
{
    qint64 kb = 0;
    if (FILE *f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const size_t length = std::strlen(field);
        while (std::fgets(line, sizeof line, f)) {
            if (std::strncmp(line, field, length) == 0)
                kb = std::atoll(line + length);
        }
        std::fclose(f);
    }
    return kb;
}

// Gives freed memory back and starts the peak anew from what is resident
// now; returns that.
double resetPeakMb()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
    return double(statusKb("VmRSS:")) / 1024;
}

// CPU time of all the process's threads, in ms.
double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double peakMb()
{
    return double(statusKb("VmHWM:")) / 1024;
}

// Takes the bytes and drops them: what Save and Export cost without the disk.
class NullDevice : public QIODevice {
protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override { return size; }
};

void BM_RawBytes(benchmark::State &bench)
{
    const int years = int(bench.range(0));
    const kvr::SearchRequest r = allEvents(years);
    const QStringList paths = kvr::LogFileSelection::existingPaths(
        r.folder, kvr::LogFileSelection::namesFor(r.from.date(), r.to.date(), true));
    qint64 total = 0;
    for (auto _ : bench) {
        total = 0;
        for (const QString &path : paths) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                total += file.readAll().size();
        }
        benchmark::DoNotOptimize(total);
    }
    bench.counters["files"] = double(paths.size());
    bench.counters["MB"] = double(total) / 1e6;
}
BENCHMARK(BM_RawBytes)->Arg(1)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Every record read with the program's record-by-record reader.
void BM_PlainRead(benchmark::State &bench)
{
    const kvr::SearchRequest r = allEvents(int(bench.range(0)));
    const QStringList paths = kvr::LogFileSelection::existingPaths(
        r.folder, kvr::LogFileSelection::namesFor(r.from.date(), r.to.date(), true));
    qint64 records = 0;
    for (auto _ : bench) {
        records = 0;
        for (const QString &path : paths) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            kvr::EventStruct e;
            while (kvr::DayFileRecord::read(file, e))
                ++records;
        }
        benchmark::DoNotOptimize(records);
    }
    bench.counters["records"] = double(records);
}
BENCHMARK(BM_PlainRead)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The search alone: selection, scan on every core, rows, order; peak_MB as
// in BM_WindowReady.
void BM_Search(benchmark::State &bench)
{
    const kvr::SearchRequest r = allEvents(int(bench.range(0)));
    size_t rows = 0;
    qint64 records = 0;
    double base = 0;
    double peak = 0;
    double cpu = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        base = resetPeakMb();
        const double cpuBefore = processCpuMs();
        bench.ResumeTiming();
        kvr::SearchOutcome out = kvr::EventSearch::run(r);
        rows = out.events.size();
        records = out.recordsRead;
        benchmark::DoNotOptimize(out.events.rows.size());
        bench.PauseTiming();
        cpu += processCpuMs() - cpuBefore;
        peak = peakMb();
        out = {};
        bench.ResumeTiming();
    }
    bench.counters["rows"] = double(rows);
    bench.counters["records"] = double(records);
    bench.counters["peak_MB"] = peak;
    bench.counters["base_MB"] = base;
    bench.counters["all_threads_cpu_ms"] = cpu / double(bench.iterations());
}
BENCHMARK(BM_Search)->Arg(1)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The Attendance report over whole years, everyone, all doors: the
// search's reader with the report's filter (access events only), the
// accesses taken from the rows, and the report's days and totals.
void BM_Attendance(benchmark::State &bench)
{
    const int years = int(bench.range(0));
    const QDate first(LastYear - years + 1, 1, 1);
    const QDate last(LastYear, 12, 31);
    std::array<bool, 16> doors{};
    doors.fill(true);
    const kvr::SearchRequest r =
        kvr::ReportAccesses::request(logsOf(years).folder, first, last, doors, Zone, 0);
    double searchMs = 0, accessesMs = 0, computeMs = 0;
    size_t days = 0;
    for (auto _ : bench) {
        QElapsedTimer t;
        t.start();
        const kvr::SearchOutcome out = kvr::EventSearch::run(r);
        searchMs += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        const std::vector<kvr::ReportAccess> accesses = kvr::ReportAccesses::fromFound(out.events);
        accessesMs += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        const kvr::Attendance::Result result = kvr::Attendance::compute(accesses, {first, last, {}, {}});
        computeMs += double(t.nsecsElapsed()) / 1e6;
        days = result.days.size();
        benchmark::DoNotOptimize(result.totals.size());
    }
    const double n = double(bench.iterations());
    bench.counters["search_ms"] = searchMs / n;
    bench.counters["accesses_ms"] = accessesMs / n;
    bench.counters["compute_ms"] = computeMs / n;
    bench.counters["user_days"] = double(days);
}
BENCHMARK(BM_Attendance)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// From OK to the events window ready to scroll: the search with the
// splash's pumping, the model, the window shown and painted. peak_MB is the
// process's peak resident memory in that time (base_MB of it was resident
// before: Qt, the fonts, the program); scroll_ms one repaint after a jump of
// the scroll bar; all_threads_cpu_ms the CPU time of every thread, which
// on a shared machine says more than the wall time.
void windowReady(benchmark::State &bench, const kvr::SearchRequest &r)
{
    kvr::AppState state;
    state.DisplayFont = QFont(u"Courier New"_s, 8);
    double base = 0;
    double peak = 0;
    double scrollMs = 0;
    double cpu = 0;
    size_t rows = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        base = resetPeakMb();
        const double cpuBefore = processCpuMs();
        bench.ResumeTiming();
        QElapsedTimer sincePump;
        sincePump.start();
        kvr::SearchOutcome out = kvr::EventSearch::run(r, [&](int done, int total) {
            if (sincePump.elapsed() >= 40 || done == total) {
                QApplication::processEvents();
                sincePump.restart();
            }
            return true;
        });
        rows = out.events.size();
        auto model = std::make_unique<kvr::FoundEventsModel>(state, std::move(out.events));
        auto window = std::make_unique<kvr::TEventsListForm>(state, *model);
        window->show();
        QApplication::processEvents();
        window->EventsListView->viewport()->repaint();
        bench.PauseTiming();
        cpu += processCpuMs() - cpuBefore;
        peak = peakMb();
        QElapsedTimer t;
        t.start();
        QScrollBar *bar = window->EventsListView->verticalScrollBar();
        for (int i = 0; i <= 20; ++i) {
            bar->setValue(bar->maximum() / 20 * i);
            window->EventsListView->viewport()->repaint();
        }
        scrollMs = double(t.nsecsElapsed()) / 1e6 / 21;
        window->close();
        window.reset();
        model.reset();
        bench.ResumeTiming();
    }
    bench.counters["rows"] = double(rows);
    bench.counters["peak_MB"] = peak;
    bench.counters["base_MB"] = base;
    bench.counters["scroll_ms"] = scrollMs;
    bench.counters["all_threads_cpu_ms"] = cpu / double(bench.iterations());
}

void BM_WindowReady(benchmark::State &bench)
{
    windowReady(bench, allEvents(int(bench.range(0))));
}
BENCHMARK(BM_WindowReady)
    ->Arg(1)
    ->Arg(3)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_WindowReadyOneDoorOneUser(benchmark::State &bench)
{
    windowReady(bench, oneDoorOneUser(int(bench.range(0))));
}
BENCHMARK(BM_WindowReadyOneDoorOneUser)
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Save and Export of the whole list, the bytes dropped; peak_MB as above
// with the rows already in memory (base_MB).
void saveList(benchmark::State &bench, kvr::EventListSave::Format format)
{
    kvr::AppState state;
    kvr::FoundEventsModel model(state, kvr::EventSearch::run(allEvents(int(bench.range(0)))).events);
    double base = 0;
    double peak = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        base = resetPeakMb();
        bench.ResumeTiming();
        NullDevice out;
        out.open(QIODevice::WriteOnly);
        const bool written = format == kvr::EventListSave::Format::Text
                                 ? kvr::EventListSave::writeText(out, model)
                                 : kvr::EventListSave::writeCsv(out, model);
        benchmark::DoNotOptimize(written);
        peak = peakMb();
    }
    bench.counters["rows"] = double(model.rowCount());
    bench.counters["peak_MB"] = peak;
    bench.counters["base_MB"] = base;
}

void BM_SaveText(benchmark::State &bench)
{
    saveList(bench, kvr::EventListSave::Format::Text);
}
BENCHMARK(BM_SaveText)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ExportCsv(benchmark::State &bench)
{
    saveList(bench, kvr::EventListSave::Format::Csv);
}
BENCHMARK(BM_ExportCsv)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Our own options first; the rest are Google Benchmark's.
    QString makeLogs;
    int makeYears = 1;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            Seed = uint32_t(QByteArray(argv[++i]).toULong());
        } else if (qstrcmp(argv[i], "--make-logs") == 0 && i + 1 < argc) {
            makeLogs = QString::fromLocal8Bit(argv[++i]);
        } else if (qstrcmp(argv[i], "--years") == 0 && i + 1 < argc) {
            makeYears = qBound(1, QByteArray(argv[++i]).toInt(), LastYear - 2015 + 1);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    if (!makeLogs.isEmpty()) {
        // The same files for trying the program by hand:
        // bench_search --make-logs build/bin/logs [--years N] [--seed N]
        const QString target = makeLogs + u'/';
        QDir().mkpath(target);
        const Logs &l = logsOf(makeYears);
        for (const QString &entry : QDir(l.folder).entryList(QDir::Files, QDir::Name))
            QFile::copy(l.folder + entry, target + entry);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    logs().dir.reset();
    return 0;
}
