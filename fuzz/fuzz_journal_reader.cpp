// PendingRecords::readJournal over a whole pending-records file, the way
// the first use after a start reads it. Whatever the bytes: the whole
// entries it reads are a prefix of the file, reading that prefix alone gives
// the same and nothing after it, and no block is longer than the logger can
// send.
#include "collection/PendingRecords.h"

#include <cstddef>
#include <cstdint>

using namespace kvr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const PendingRecords::Journal j = PendingRecords::readJournal(bytes);
    if (j.readable < 0 || j.readable > bytes.size() || (j.damaged && j.readable == bytes.size()))
        __builtin_trap();
    for (const PendingRecords::Block &b : j.blocks) {
        if (b.reply.size() > 1012 || b.next < 0 || b.shift < 0 || b.shift > 1)
            __builtin_trap();
    }
    const PendingRecords::Journal again = PendingRecords::readJournal(bytes.left(j.readable));
    if (again.readable != j.readable || again.damaged || again.blocks.size() != j.blocks.size() ||
        again.held.size() != j.held.size() || again.lastBlock != j.lastBlock)
        __builtin_trap();
    return 0;
}
