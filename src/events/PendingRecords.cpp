/*
 * Keeps two queues, blocks and held events, in memory with a journal on disk that can rebuild
 * them. The public methods that use the queues see to it that load() has replayed an earlier run's
 * journal first. A change goes through write() as an entry and is then made in memory, taking
 * effect at the front of a queue when it reports progress or completion. The first write of a run,
 * and the first after a failure, rewrites the whole journal from memory.
 */
#include "events/PendingRecords.h"

#include "events/EventLogFile.h"

#include <QBuffer>

namespace kvr {

namespace {

// These letters are stored in the journal: if one changes, replaying an older file stops at the
// first entry that uses it.
constexpr char BlockTag = 'B';
constexpr char ProgressTag = 'D';
constexpr char BlockDoneTag = 'C';
constexpr char HeldTag = 'E';
constexpr char FiledTag = 'X';

void putNumber(QByteArray &bytes, quint32 value, int size)
{
    // The lowest byte goes first: 300 in two bytes is 2C 01. Bits beyond `size` bytes are dropped,
    // so callers must pick a size that holds the value.
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// Reads a number of `size` bytes at `at`; false past the end.
bool takeNumber(const QByteArray &bytes, qsizetype &at, int size, quint32 &value)
{
    // On failure neither the position nor the value is changed.
    if (at + size > bytes.size())
        return false;
    value = 0;
    for (int i = 0; i < size; ++i)
        value |= quint32(quint8(bytes[at + i])) << (8 * i);
    at += size;
    return true;
}

} // namespace

PendingRecords::PendingRecords(std::function<QString()> folder,
                               std::function<void(const QString &)> writeFailed, FileOps &ops)
    : m_folder(std::move(folder)), m_writeFailed(std::move(writeFailed)), m_ops(ops)
{
}

PendingRecords::~PendingRecords() = default;

QString PendingRecords::path() const
{
    // The two parts are simply joined, so the folder must end in a separator.
    return m_folder() + fileName();
}

void PendingRecords::load()
{
    if (m_loaded)
        return;
    // Set before reading: if the file is missing or unreadable the queues start empty, and it is
    // not tried again.
    m_loaded = true;
    QByteArray bytes;
    if (!m_ops.readAll(path(), bytes))
        return;

    // Replay the journal; an entry cut short by a crash ends it (a block cut
    // short was never acknowledged: the logger still has it).
    qsizetype at = 0;
    while (at < bytes.size()) {
        const char tag = bytes[at++];
        quint32 a = 0, b = 0, c = 0;
        if (tag == BlockTag) {
            // The size is checked against what is left, since mid() would quietly return a shorter
            // block.
            if (!takeNumber(bytes, at, 4, a) || !takeNumber(bytes, at, 1, b) || at + qsizetype(a) > bytes.size())
                break;
            Block block;
            block.reply = bytes.mid(at, a);
            block.late = b != 0;
            // Holds until a progress entry says otherwise.
            block.strayPending = block.late;
            at += a;
            m_blocks.append(block);
        } else if (tag == ProgressTag) {
            if (!takeNumber(bytes, at, 2, a) || !takeNumber(bytes, at, 1, b) || !takeNumber(bytes, at, 1, c))
                break;
            if (!m_blocks.isEmpty()) {
                m_blocks.first().next = int(a);
                m_blocks.first().shift = int(b);
                m_blocks.first().strayPending = c != 0;
            }
        } else if (tag == BlockDoneTag) {
            if (!m_blocks.isEmpty())
                m_blocks.removeFirst();
        } else if (tag == HeldTag) {
            QBuffer record;
            record.setData(bytes.mid(at));
            record.open(QIODevice::ReadOnly);
            Held held;
            if (!EventLogFile::ReadEventRecord(record, held.event))
                break;
            // A record has no length in front; how far the reader got tells where the next entry
            // starts.
            at += record.pos();
            // `shown` is not in the journal, so events read back count as not yet shown.
            m_held.append(held);
        } else if (tag == FiledTag) {
            if (!m_held.isEmpty())
                m_held.removeFirst();
        } else {
            break; // not ours: keep what was read up to here
        }
    }
}

bool PendingRecords::write(const QByteArray &entry, bool sync)
{
    // Must come before the rewrite below, which would otherwise replace an earlier run's journal
    // with empty queues.
    load();
    if (!m_open) {
        const QString dir = m_folder();
        if (!m_ops.exists(dir))
            (void)m_ops.makeFolder(dir);
        // Rewrite what is left from a previous run, so a cut-off entry at its
        // end cannot spoil what follows.
        QByteArray rest;
        for (const Block &b : std::as_const(m_blocks)) {
            rest.append(BlockTag);
            putNumber(rest, quint32(b.reply.size()), 4);
            putNumber(rest, b.late ? 1 : 0, 1);
            rest.append(b.reply);
            rest.append(ProgressTag);
            putNumber(rest, quint32(b.next), 2);
            putNumber(rest, quint32(b.shift), 1);
            putNumber(rest, b.strayPending ? 1 : 0, 1);
        }
        // Blocks and held events are replayed into separate queues, so their order relative to one
        // another need not be kept.
        for (const Held &h : std::as_const(m_held)) {
            rest.append(HeldTag);
            rest.append(EventLogFile::encodeRecord(h.event));
        }
        if (!m_ops.create(path(), rest)) {
            if (m_writeFailed)
                m_writeFailed(fileName());
            return false;
        }
        m_open = true;
        // Rewritten blocks may have been acknowledged long ago, so they must reach the disk even
        // when the new entry alone would not need it.
        sync = sync || !rest.isEmpty();
    }
    if (m_ops.append(path(), entry) && (!sync || m_ops.syncFile(path())))
        return true;
    // The next write opens the journal anew and rewrites it from memory.
    m_open = false;
    if (m_writeFailed)
        m_writeFailed(fileName());
    return false;
}

void PendingRecords::emptyWhenDone()
{
    // The journal stays open, and later entries are appended to the emptied file. If truncating
    // fails, the finished entries cancel out when replayed.
    if (m_blocks.isEmpty() && m_held.isEmpty() && m_open && m_ops.size(path()) > 0)
        (void)m_ops.truncate(path(), 0);
}

bool PendingRecords::keepBlock(const QByteArray &reply, bool late)
{
    QByteArray entry;
    // The 6 bytes are the tag, four for the size and one for late: a reply of 20 bytes makes an
    // entry of 26.
    entry.reserve(reply.size() + 6);
    entry.append(BlockTag);
    putNumber(entry, quint32(reply.size()), 4);
    putNumber(entry, late ? 1 : 0, 1);
    entry.append(reply);
    // A block that could not be written stays out of memory too: it is not acknowledged, the
    // logger sends it again, and it would otherwise be filed twice.
    if (!write(entry, true))
        return false;
    Block block;
    block.reply = reply;
    block.late = late;
    block.strayPending = late;
    m_blocks.append(block);
    return true;
}

void PendingRecords::blockProgress(int next, int shift, bool strayPending)
{
    load();
    if (m_blocks.isEmpty())
        return;
    QByteArray entry(1, ProgressTag);
    putNumber(entry, quint32(next), 2);
    putNumber(entry, quint32(shift), 1);
    putNumber(entry, strayPending ? 1 : 0, 1);
    // Not pushed to the disk: after a power cut at worst a few events are
    // filed a second time, none is lost.
    write(entry, false);
    // Memory moves on even when the write failed; the next write rewrites the journal from these
    // values.
    Block &b = m_blocks.first();
    b.next = next;
    b.shift = shift;
    b.strayPending = strayPending;
}

void PendingRecords::finishBlock()
{
    load();
    if (m_blocks.isEmpty())
        return;
    write(QByteArray(1, BlockDoneTag), false);
    // Only after the write: if that rewrote the journal, the block had to be in it for the done
    // entry to remove, or the entry would take away the following block.
    m_blocks.removeFirst();
    emptyWhenDone();
}

bool PendingRecords::hasBlocks()
{
    load();
    return !m_blocks.isEmpty();
}

PendingRecords::Block PendingRecords::firstBlock()
{
    load();
    // Returned by value, so the caller's block survives finishBlock(). With none waiting it is an
    // empty block, without records.
    return m_blocks.isEmpty() ? Block{} : m_blocks.first();
}

void PendingRecords::holdEvent(const EventStruct &event, bool shown)
{
    load();
    write(QByteArray(1, HeldTag) + EventLogFile::encodeRecord(event), false);
    // Added after the write, since a rewrite from memory would otherwise put the event in the
    // journal twice.
    m_held.append({event, shown});
}

void PendingRecords::heldEventFiled()
{
    load();
    if (m_held.isEmpty())
        return;
    write(QByteArray(1, FiledTag), false);
    m_held.removeFirst();
    emptyWhenDone();
}

bool PendingRecords::hasHeldEvents()
{
    load();
    return !m_held.isEmpty();
}

PendingRecords::Held PendingRecords::firstHeldEvent()
{
    load();
    return m_held.isEmpty() ? Held{} : m_held.first();
}

int PendingRecords::heldCount()
{
    // Loading first makes events left by an earlier run count as well.
    load();
    return int(m_held.size());
}

bool PendingRecords::isEmpty()
{
    load();
    return m_blocks.isEmpty() && m_held.isEmpty();
}

} // namespace kvr
