#include "history/EventSearch.h"

#include "events/LogFileSelection.h"
#include "history/LogFileScan.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace kvr {

namespace {

// More workers than this only add memory: the disk cache and the merge
// keep up with no more.
constexpr unsigned MaxWorkers = 8;

} // namespace

qint64 EventSearch::wallSecsOf(const QDateTime &entered, int second)
{
    const QTime t = entered.time();
    return QDateTime(entered.date(), QTime(t.hour(), t.minute(), second), QTimeZone::utc())
        .toSecsSinceEpoch();
}

SearchOutcome EventSearch::run(const SearchRequest &request, const Progress &progress)
{
    SearchOutcome out;
    const QStringList paths = LogFileSelection::existingPaths(
        request.folder, LogFileSelection::namesFor(request.from.date(), request.to.date(),
                                                   request.filter.wantsSoftwareEvents()));
    const auto files = size_t(paths.size());
    out.filesToRead = int(files);
    if (files == 0)
        return out;

    // The files are independent: workers scan them in any order, this
    // thread takes their rows in the order of the files (month files first,
    // then the days), so the rows, the progress and a stop are the same as
    // with one file after the other. A stop leaves the rows of the files
    // taken so far; what the workers read beyond them is dropped.
    LogFileScan::Shared shared{
        request, wallSecsOf(request.from, 0), wallSecsOf(request.to, 59), out.events, {}};
    std::vector<LogFileScan::FileRows> scanned(files);
    std::vector<char> ready(files, 0);
    std::mutex readyLock;
    std::condition_variable readyChanged;
    std::atomic<size_t> nextFile{0};
    std::atomic<bool> stop{false};
    const auto work = [&] {
        LogFileScan scan(shared);
        for (size_t i = nextFile++; i < files && !stop; i = nextFile++) {
            LogFileScan::FileRows rows;
            scan.scan(paths[qsizetype(i)], rows);
            {
                const std::lock_guard guard(readyLock);
                scanned[i] = std::move(rows);
                ready[i] = 1;
            }
            readyChanged.notify_one();
        }
    };
    const unsigned workerCount =
        unsigned(std::min<size_t>(files, std::clamp(std::thread::hardware_concurrency(), 1u, MaxWorkers)));
    std::vector<std::jthread> workers;
    workers.reserve(workerCount);
    for (unsigned w = 0; w < workerCount; ++w)
        workers.emplace_back(work);

    for (size_t i = 0; i < files; ++i) {
        LogFileScan::FileRows rows;
        {
            std::unique_lock guard(readyLock);
            readyChanged.wait(guard, [&] { return ready[i] != 0; });
            rows = std::move(scanned[i]);
        }
        out.recordsRead += rows.recordsRead;
        if (rows.opened) {
            ++out.filesRead;
            if (rows.damaged)
                ++out.filesDamaged;
        }
        {
            const std::lock_guard guard(shared.lock);
            out.events.rows.append(rows.rows.data(), rows.rows.size());
        }
        rows = {};
        if (progress && !progress(int(i + 1), out.filesToRead)) {
            out.cancelled = true;
            break;
        }
    }
    stop = true;
    workers.clear(); // joined
    out.events.sortByMoment();
    return out;
}

} // namespace kvr
