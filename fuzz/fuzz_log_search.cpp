// The search's block reader fed any bytes as one day file: every record it
// gives must lie inside the input, and the records it gives must be exactly
// those that the record-by-record reader gives before it stops. Then the
// same bytes as a log folder's only day file go through the whole search.
#include "events/DayFileRecord.h"
#include "history/EventSearch.h"
#include "history/LogFileReader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kvr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer block(const_cast<QByteArray *>(&bytes));
    block.open(QIODevice::ReadOnly);
    QBuffer single(const_cast<QByteArray *>(&bytes));
    single.open(QIODevice::ReadOnly);
    LogFileReader reader(block);
    RawEventRecord raw;
    EventStruct one;
    while (reader.next(raw)) {
        if (!DayFileRecord::read(single, one) || one.Time != raw.Time || one.Kind != raw.Kind ||
            size_t(one.EventText.size()) != raw.EventText.size())
            std::abort();
    }
    if (DayFileRecord::read(single, one))
        std::abort(); // the block reader stopped early

    static QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("EL240101.KVR")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return 0;
    file.close();
    SearchRequest request;
    request.folder = dir.path() + u'/';
    request.from = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    request.to = QDateTime(QDate(2024, 1, 1), QTime(23, 59));
    request.filter.mode = EventFilter::Mode::Selected;
    request.filter.doors.fill(true);
    request.filter.setName(QStringLiteral("a"));
    request.zone = QTimeZone("Europe/Berlin");
    const SearchOutcome out = EventSearch::run(request);
    if (out.filesRead != 1)
        std::abort();
    return 0;
}
