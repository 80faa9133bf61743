#include "collection/PendingRecords.h"

#include "collection/EventLogFile.h"
#include "events/DayFileRecord.h"

#include <QBuffer>
#include <QSet>

namespace kvr {

namespace {

constexpr char BlockTag = 'B';
constexpr char ProgressTag = 'D';
constexpr char FiledProgressTag = 'P';
constexpr char HeldProgressTag = 'H';
constexpr char BlockDoneTag = 'C';
constexpr char HeldTag = 'E';
constexpr char FiledTag = 'X';

void putNumber(QByteArray &bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

// Reads a number of `size` bytes at `at`; false past the end.
bool takeNumber(const QByteArray &bytes, qsizetype &at, int size, quint32 &value)
{
    if (at + size > bytes.size())
        return false;
    value = 0;
    for (int i = 0; i < size; ++i)
        value |= quint32(quint8(bytes[at + i])) << (8 * i);
    at += size;
    return true;
}

// A block entry longer than the longest 'F' reply (length, data, a late
// byte, checksum) is not one.
constexpr quint32 MaxBlockEntry = 2 + 1007 + 1 + 2;

QByteArray blockEntry(const QByteArray &reply, bool late)
{
    QByteArray entry;
    entry.reserve(reply.size() + 6);
    entry.append(BlockTag);
    putNumber(entry, quint32(reply.size()), 4);
    putNumber(entry, late ? 1 : 0, 1);
    entry.append(reply);
    return entry;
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
    return m_folder() + fileName();
}

QString PendingRecords::asideFileName(int n)
{
    return n <= 1 ? QStringLiteral("PENDING.BAD") : QStringLiteral("PENDING%1.BAD").arg(n);
}

PendingRecords::Journal PendingRecords::readJournal(const QByteArray &bytes)
{
    Journal j;
    qsizetype at = 0;
    // An entry that runs past the end was cut off by a crash while it was
    // written (a block cut short was never acknowledged: the logger still
    // has it); anything else that does not read is damage.
    const auto cutOff = [&j] {
        j.damaged = false;
        return j;
    };
    while (at < bytes.size()) {
        j.readable = at;
        const char tag = bytes[at++];
        quint32 a = 0, b = 0, c = 0;
        if (tag == BlockTag) {
            if (!takeNumber(bytes, at, 4, a) || !takeNumber(bytes, at, 1, b))
                return cutOff();
            if (a > MaxBlockEntry || a < 4 || b > 1) {
                j.damaged = true;
                return j;
            }
            if (at + qsizetype(a) > bytes.size())
                return cutOff();
            Block block;
            block.reply = bytes.mid(at, a);
            block.late = b != 0;
            block.strayPending = block.late;
            at += a;
            j.blocks.append(block);
            j.lastBlock = block.reply;
            j.lastLate = block.late;
        } else if (tag == ProgressTag || tag == FiledProgressTag) {
            if (!takeNumber(bytes, at, 2, a) || !takeNumber(bytes, at, 1, b) || !takeNumber(bytes, at, 1, c))
                return cutOff();
            if (b > 1 || c > 1) {
                j.damaged = true;
                return j;
            }
            Progress p{int(a), int(b), c != 0, {}, -1};
            if (tag == FiledProgressTag) {
                quint32 end = 0, length = 0;
                if (!takeNumber(bytes, at, 4, end) || !takeNumber(bytes, at, 1, length) ||
                    at + qsizetype(length) > bytes.size())
                    return cutOff();
                p.file = QString::fromLatin1(bytes.mid(at, length));
                p.end = end;
                at += length;
            }
            if (!j.blocks.isEmpty()) {
                Block &first = j.blocks.first();
                first.next = p.next;
                first.shift = p.shift;
                first.strayPending = p.strayPending;
                first.progress.append(p);
            }
        } else if (tag == BlockDoneTag) {
            if (!j.blocks.isEmpty())
                j.blocks.removeFirst();
        } else if (tag == HeldTag || tag == HeldProgressTag) {
            Progress p;
            if (tag == HeldProgressTag) {
                if (!takeNumber(bytes, at, 2, a) || !takeNumber(bytes, at, 1, b) ||
                    !takeNumber(bytes, at, 1, c))
                    return cutOff();
                if (b > 1 || c > 1) {
                    j.damaged = true;
                    return j;
                }
                p = {int(a), int(b), c != 0, {}, -1};
            }
            const QByteArray rest = bytes.mid(at);
            const qint64 whole = DayFileRecord::completeLength(rest.left(DayFileRecord::MaxSize));
            if (whole == 0)
                return cutOff();
            QBuffer record;
            record.setData(rest.left(whole));
            record.open(QIODevice::ReadOnly);
            Held held;
            if (!DayFileRecord::read(record, held.event))
                return cutOff();
            at += record.pos();
            j.held.append(held);
            if (tag == HeldProgressTag && !j.blocks.isEmpty()) {
                Block &first = j.blocks.first();
                first.next = p.next;
                first.shift = p.shift;
                first.strayPending = p.strayPending;
                first.progress.append(p);
            }
        } else if (tag == FiledTag) {
            if (!j.held.isEmpty())
                j.held.removeFirst();
        } else {
            j.damaged = true; // not ours
            return j;
        }
    }
    j.readable = bytes.size();
    return j;
}

void PendingRecords::load()
{
    // Until the journal is read (or kept aside) nothing is written: a block
    // that cannot be kept is not acknowledged. The next use tries again.
    if (m_loaded)
        return;
    const QString name = path();
    if (!m_ops.exists(name)) {
        m_loaded = true;
        return;
    }
    QByteArray bytes;
    if (!m_ops.readAll(name, bytes)) {
        // A folder in its place, or no right to read it: moved aside whole,
        // so that nothing in it is lost and collecting goes on.
        m_loaded = keepAside({}, false);
        return;
    }
    const Journal j = readJournal(bytes);
    if (j.damaged && !keepAside(bytes, true))
        return; // rather stop than write over what cannot be read
    m_loaded = true;
    m_blocks = j.blocks;
    m_held = j.held;
    if (!m_blocks.isEmpty())
        findLost(m_blocks.first());
    m_unconfirmed = j.lastBlock;
    m_unconfirmedLate = j.lastLate;
    // What is read is filed; a new journal of it replaces this one at the
    // first write, so a cut-off entry cannot spoil what follows.
    m_rewrite = j.readable < bytes.size();
}

void PendingRecords::findLost(Block &block)
{
    // What a killed run wrote may still be only in the page cache: pushed to
    // the disk before it is relied on (a rebuilt journal relies on it).
    const QString dir = m_folder();
    QSet<QString> files;
    for (const Progress &p : std::as_const(block.progress)) {
        if (!p.file.isEmpty() && !files.contains(p.file)) {
            files.insert(p.file);
            (void)m_ops.syncFile(dir + p.file);
        }
    }
    for (const Progress &p : std::as_const(block.progress)) {
        if (!p.file.isEmpty() && m_ops.size(dir + p.file) < p.end)
            block.lost.append(p.next);
    }
    block.progress.clear();
}

void PendingRecords::lostRefiled()
{
    if (!m_blocks.isEmpty())
        m_blocks.first().lost.clear();
}

bool PendingRecords::keepAside(const QByteArray &bytes, bool readable)
{
    const QString dir = m_folder();
    int n = 1;
    while (m_ops.exists(dir + asideFileName(n)))
        ++n;
    const QString aside = dir + asideFileName(n);
    const bool kept = readable ? m_ops.create(aside, bytes) && m_ops.syncFile(aside) && m_ops.syncFolder(dir)
                               : m_ops.rename(path(), aside) && m_ops.syncFolder(dir);
    if (!kept) {
        if (m_writeFailed)
            m_writeFailed(fileName());
        return false;
    }
    if (m_keptAside)
        m_keptAside(asideFileName(n));
    return true;
}

void PendingRecords::failed()
{
    // The next write starts from a new journal written from memory.
    m_rewrite = true;
    if (m_writeFailed)
        m_writeFailed(fileName());
}

bool PendingRecords::rewrite()
{
    // The new journal's progress stands for the records filed so far.
    if (m_syncFiled)
        (void)m_syncFiled();
    QByteArray rest;
    for (const Block &b : std::as_const(m_blocks)) {
        rest.append(blockEntry(b.reply, b.late));
        rest.append(ProgressTag);
        putNumber(rest, quint32(b.next), 2);
        putNumber(rest, quint32(b.shift), 1);
        putNumber(rest, b.strayPending ? 1 : 0, 1);
    }
    for (const Held &h : std::as_const(m_held)) {
        rest.append(HeldTag);
        rest.append(DayFileRecord::encode(h.event));
    }
    const QString dir = m_folder();
    const QString fresh = dir + QStringLiteral("PENDING.NEW");
    if (!m_ops.exists(dir) && !m_ops.makeFolder(dir))
        return false;
    // The old file stays whole until the new one is on the disk.
    if (!m_ops.create(fresh, rest) || !m_ops.syncFile(fresh) || !m_ops.rename(fresh, path()))
        return false;
    m_folderUnsynced = true;
    m_rewrite = false;
    return true;
}

bool PendingRecords::sync()
{
    if (!m_ops.syncFile(path()))
        return false;
    if (m_folderUnsynced && !m_ops.syncFolder(m_folder()))
        return false;
    m_folderUnsynced = false;
    return true;
}

bool PendingRecords::write(const QByteArray &entry, bool pushed)
{
    load();
    if (!m_loaded) {
        if (m_writeFailed)
            m_writeFailed(fileName());
        return false;
    }
    // Held events whose entries waited go out first, in the same write (a
    // rebuilt journal has them already: it is written from memory).
    QByteArray bytes;
    for (const QByteArray &record : std::as_const(m_deferred))
        bytes += HeldTag + record;
    bytes += entry;
    m_deferred.clear();
    m_deferHold = false;
    if (m_rewrite) {
        if (!rewrite()) {
            failed();
            return false;
        }
        bytes = entry;
    }
    const QString dir = m_folder();
    bool created = false;
    bool written = m_ops.append(path(), bytes, &created);
    if (!written && !m_ops.exists(dir))
        written = m_ops.makeFolder(dir) && m_ops.append(path(), bytes, &created);
    m_folderUnsynced = m_folderUnsynced || created;
    if (written && (!pushed || sync()))
        return true;
    failed();
    return false;
}

void PendingRecords::emptyWhenDone()
{
    // The done entries are on the disk already: a truncation the disk does
    // not keep leaves a journal that files nothing. One that fails leaves
    // the same, and later entries follow them.
    if (m_blocks.isEmpty() && m_held.isEmpty() && !m_rewrite && m_ops.size(path()) > 0)
        (void)m_ops.truncate(path(), 0);
}

bool PendingRecords::keepBlock(const QByteArray &reply, bool late, const QByteArray &handedOut)
{
    if (!write(blockEntry(reply, late), true))
        return false;
    Block block;
    block.reply = reply;
    block.late = late;
    block.strayPending = late;
    m_blocks.append(block);
    // Only in memory: after a restart the journal knows the kept records
    // alone, and a repeat of the whole block is filed again from its start.
    m_unconfirmed = handedOut.isEmpty() ? reply : handedOut;
    m_unconfirmedLate = late;
    return true;
}

bool PendingRecords::repeatsUnconfirmed(const QByteArray &reply, bool late)
{
    load();
    return !m_unconfirmed.isEmpty() && late == m_unconfirmedLate && reply == m_unconfirmed;
}

int PendingRecords::repeatedLength(const QByteArray &reply, bool late)
{
    load();
    // Replies are two length bytes, the data and two check bytes; with a
    // stray byte in either, the data is not where the length says.
    constexpr qsizetype Framing = 4;
    if (late || m_unconfirmedLate || m_unconfirmed.size() <= Framing)
        return 0;
    const qsizetype kept = m_unconfirmed.size() - Framing;
    if (reply.size() - Framing <= kept)
        return 0;
    if (QByteArrayView(reply).sliced(2, kept) != QByteArrayView(m_unconfirmed).sliced(2, kept))
        return 0;
    return static_cast<int>(kept);
}

void PendingRecords::acknowledged()
{
    m_unconfirmed.clear();
}

void PendingRecords::noteFiled(const QString &file, qint64 end)
{
    m_filedTo = file;
    m_filedEnd = end;
}

void PendingRecords::blockProgress(int next, int shift, bool strayPending)
{
    load();
    if (m_blocks.isEmpty())
        return;
    // A record held meanwhile and its progress are one entry: a write torn
    // by a power cut keeps both or neither.
    const bool held = m_deferred.size() == 1;
    QByteArray entry(1, held ? HeldProgressTag : m_filedTo.isEmpty() ? ProgressTag : FiledProgressTag);
    putNumber(entry, quint32(next), 2);
    putNumber(entry, quint32(shift), 1);
    putNumber(entry, strayPending ? 1 : 0, 1);
    if (held) {
        entry.append(m_deferred.takeFirst());
    } else if (!m_filedTo.isEmpty()) {
        const QByteArray name = m_filedTo.toLatin1().left(255);
        putNumber(entry, quint32(m_filedEnd), 4);
        putNumber(entry, quint32(name.size()), 1);
        entry.append(name);
    }
    m_filedTo.clear();
    // Not pushed to the disk: the next start checks it against the day file
    // (a power cut may keep the one and not the other) and files the record
    // again when it is not there; at worst records of the block being filed
    // are filed a second time, none is lost.
    (void)write(entry, false);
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
    // The block's records reach the disk before the journal forgets them.
    // A sync the disk refuses is told (the day file's notice) and not tried
    // again: the file system has dropped what it could not write by then.
    if (m_syncFiled)
        (void)m_syncFiled();
    (void)write(QByteArray(1, BlockDoneTag), true);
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
    return m_blocks.isEmpty() ? Block{} : m_blocks.first();
}

void PendingRecords::holdEvent(const EventStruct &event, bool shown)
{
    load();
    // Pushed with the block's done entry, before the block is forgotten.
    const QByteArray record = DayFileRecord::encode(event);
    m_held.append({event, shown});
    if (m_deferHold)
        m_deferred.append(record); // rebuilt from memory should the write fail
    else
        (void)write(HeldTag + record, false);
}

void PendingRecords::heldEventFiled()
{
    load();
    if (m_held.isEmpty())
        return;
    if (m_syncFiled)
        (void)m_syncFiled();
    (void)write(QByteArray(1, FiledTag), true);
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
    load();
    return int(m_held.size());
}

bool PendingRecords::isEmpty()
{
    load();
    return m_blocks.isEmpty() && m_held.isEmpty();
}

} // namespace kvr
