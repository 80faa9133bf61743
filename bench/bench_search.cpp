// "All Events" over a year of log files: 2,000 events a day (730,000 day
// records and the month files' software events), scanned, sorted and shown
// in the events window, against a plain read of the same files in the same
// run. Memory is the resident size the rows add, per million rows.
#include "common/AppState.h"
#include "common/LoggerTime.h"
#include "events/DayFileRecord.h"
#include "events/LogFileSelection.h"
#include "history/EventListSave.h"
#include "history/EventSearch.h"
#include "history/FoundEventsModel.h"
#include "history/ui/TEventsListForm.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>

using namespace Qt::StringLiterals;

namespace {

constexpr int Days = 365;
constexpr int EventsPerDay = 2000;
const QTimeZone Zone("Europe/Berlin");

struct YearOfLogs {
    QTemporaryDir dir;
    QString folder;
    QStringList paths;
    qint64 bytes = 0;
};

// Users with names, a few doors, the usual mix of kinds; each day file in
// receiving order, a few records fetched late behind newer ones.
YearOfLogs *logs()
{
    static YearOfLogs *made = [] {
        auto *y = new YearOfLogs;
        y->folder = y->dir.path() + u"/logs/"_s;
        QDir().mkpath(y->folder);
        std::mt19937 random(12345);
        QStringList names;
        for (int i = 0; i < 800; ++i)
            names.append(i % 5 == 0 ? u"User #%1"_s.arg(i, 3, 10, QLatin1Char('0'))
                                    : u"Person %1 Example"_s.arg(i));
        const QStringList doors{u"Front Door"_s, u"Back Door"_s, u"Store Room"_s, u"Office"_s, u"Garage"_s};
        const uint8_t kinds[] = {1, 1, 1, 1, 1, 1, 1, 1, 5, 12, 10, 11, 8, 2, 200};
        const QDate first(2025, 1, 1);
        for (int d = 0; d < Days; ++d) {
            const QDate day = first.addDays(d);
            const bool summer = Zone.isDaylightTime(QDateTime(day, QTime(12, 0), Zone));
            QByteArray file;
            QByteArray software;
            for (int i = 0; i < EventsPerDay; ++i) {
                int second = int(qint64(i) * 86000 / EventsPerDay);
                if (i % 500 == 499)
                    second -= 3000; // fetched late
                second = qMax(0, second);
                // Stamps in standard time with the mark in summer, shown
                // one hour later; keep them on the same day.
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
                    kvr::EventStruct s{e.Time, 0, 0, kvr::SoftwareEventKind, u"Logged On"_s, u"admin"_s, {}};
                    software += kvr::DayFileRecord::encode(s);
                }
            }
            const QString name = kvr::LogFileSelection::fileNameOf(
                kvr::LoggerTime::compose({day.year(), day.month(), day.day(), 12, 0, 0, false}), 1, Zone, 60);
            QFile out(y->folder + name);
            if (out.open(QIODevice::WriteOnly))
                out.write(file);
            QFile month(y->folder + u"EL%1%200.KVR"_s.arg(day.year() % 100, 2, 10, QLatin1Char('0'))
                                        .arg(day.month(), 2, 10, QLatin1Char('0')));
            if (month.open(QIODevice::WriteOnly | QIODevice::Append))
                month.write(software);
            y->bytes += file.size() + software.size();
        }
        const QDir dir(y->folder);
        for (const QString &entry : dir.entryList(QDir::Files, QDir::Name))
            y->paths.append(dir.filePath(entry));
        return y;
    }();
    return made;
}

kvr::SearchRequest yearRequest()
{
    kvr::SearchRequest r;
    r.folder = logs()->folder;
    r.from = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    r.to = QDateTime(QDate(2025, 12, 31), QTime(23, 59));
    r.filter.doors.fill(true);
    r.zone = Zone;
    return r;
}

qint64 residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return qint64(resident) * 4096;
}

// The baseline: every record of every file read with the program's record
// reader, the way a plain loop over the files would.
void BM_PlainRead(benchmark::State &bench)
{
    YearOfLogs *y = logs();
    qint64 records = 0;
    for (auto _ : bench) {
        records = 0;
        for (const QString &path : y->paths) {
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
    bench.counters["MB"] = double(y->bytes) / 1e6;
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Only the bytes: what the disk cache hands out.
void BM_RawBytes(benchmark::State &bench)
{
    YearOfLogs *y = logs();
    for (auto _ : bench) {
        qint64 total = 0;
        for (const QString &path : y->paths) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                total += file.readAll().size();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_RawBytes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The scan with the filter and the period test, and the sort.
void BM_SearchYear(benchmark::State &bench)
{
    const kvr::SearchRequest r = yearRequest();
    size_t rows = 0;
    for (auto _ : bench) {
        kvr::SearchOutcome out = kvr::EventSearch::run(r);
        rows = out.events.size();
        benchmark::DoNotOptimize(out.events.rows.data());
    }
    bench.counters["rows"] = double(rows);
}
BENCHMARK(BM_SearchYear)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A name search: only the access events of names holding "1".
void BM_SearchYearByName(benchmark::State &bench)
{
    kvr::SearchRequest r = yearRequest();
    r.filter.mode = kvr::EventFilter::Mode::Selected;
    r.filter.setName(u"11"_s);
    size_t rows = 0;
    for (auto _ : bench) {
        kvr::SearchOutcome out = kvr::EventSearch::run(r);
        rows = out.events.size();
    }
    bench.counters["rows"] = double(rows);
}
BENCHMARK(BM_SearchYearByName)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// From OK to the window on the screen: search, model, window, first paint.
// Also the memory the rows add and the cost of scrolling through the list.
void BM_WindowShown(benchmark::State &bench)
{
    kvr::AppState state;
    state.DisplayFont = QFont(u"Courier New"_s, 8);
    const kvr::SearchRequest r = yearRequest();
    double bytesPerMillion = 0;
    double scrollMs = 0;
    size_t rows = 0;
    for (auto _ : bench) {
        const qint64 before = residentBytes();
        kvr::SearchOutcome out = kvr::EventSearch::run(r);
        rows = out.events.size();
        kvr::FoundEventsModel model(state, std::move(out.events));
        kvr::TEventsListForm window(state, model);
        window.show();
        QApplication::processEvents();
        window.EventsListView->viewport()->repaint();
        const qint64 after = residentBytes();
        bench.PauseTiming();
        bytesPerMillion = double(after - before) * 1e6 / double(qMax<size_t>(1, rows));
        // Twenty jumps across the list, each repainted.
        QElapsedTimer t;
        t.start();
        QScrollBar *bar = window.EventsListView->verticalScrollBar();
        for (int i = 0; i <= 20; ++i) {
            bar->setValue(bar->maximum() / 20 * i);
            window.EventsListView->viewport()->repaint();
        }
        scrollMs = double(t.nsecsElapsed()) / 1e6 / 21;
        window.close();
        bench.ResumeTiming();
    }
    bench.counters["rows"] = double(rows);
    bench.counters["MB_per_1M_rows"] = bytesPerMillion / 1e6;
    bench.counters["ms_per_scroll_paint"] = scrollMs;
}
BENCHMARK(BM_WindowShown)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveText(benchmark::State &bench)
{
    kvr::AppState state;
    kvr::FoundEventsModel model(state, kvr::EventSearch::run(yearRequest()).events);
    for (auto _ : bench) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        benchmark::DoNotOptimize(kvr::EventListSave::writeText(out, model));
    }
}
BENCHMARK(BM_SaveText)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_ExportCsv(benchmark::State &bench)
{
    kvr::AppState state;
    kvr::FoundEventsModel model(state, kvr::EventSearch::run(yearRequest()).events);
    for (auto _ : bench) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        benchmark::DoNotOptimize(kvr::EventListSave::writeCsv(out, model));
    }
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--make-logs") == 0) {
        // The same year of files for trying the program by hand:
        // bench_search --make-logs build/bin/logs
        const QString target = QString::fromLocal8Bit(argv[2]) + u'/';
        QDir().mkpath(target);
        for (const QString &path : logs()->paths)
            QFile::copy(path, target + QFileInfo(path).fileName());
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    logs(); // made once, before anything is timed
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
