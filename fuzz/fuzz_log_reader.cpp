// DayFileRecord::read over a whole day file, the way the event
// search reads one: records until the first that is not complete. Every
// record read takes exactly the bytes its own encoding writes, so the reader
// and the writer agree on where each record ends, and the reader always
// moves on.
#include "events/DayFileRecord.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

using namespace kvr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    qint64 at = 0;
    EventStruct event;
    while (DayFileRecord::read(file, event)) {
        const QByteArray record = DayFileRecord::encode(event);
        if (file.pos() - at != record.size() || bytes.mid(at, record.size()) != record)
            __builtin_trap();
        at = file.pos();
    }
    // What stops the reader is an incomplete record: it left no whole record
    // behind, and the event it hands back is empty.
    if (event.Time != 0 || !event.EventText.isEmpty() || !event.DoorText.isEmpty())
        __builtin_trap();
    if (DayFileRecord::completeLength(bytes) != at)
        __builtin_trap();
    return 0;
}
