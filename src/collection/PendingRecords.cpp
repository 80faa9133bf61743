#include "collection/PendingRecords.h"

#include "collection/EventLogFile.h"
#include "events/DayFileRecord.h"

#include <QBuffer>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace kvr {

namespace {

constexpr char BlockTag = 'B';
constexpr char ProgressTag = 'D';
constexpr char FiledProgressTag = 'P';
constexpr char HeldProgressTag = 'H';
constexpr char BlockDoneTag = 'C';
constexpr char HeldTag = 'E';
constexpr char FiledTag = 'X';
constexpr char FiledAtTag = 'Y';
constexpr char HandedOutTag = 'U';
constexpr char AnsweredTag = 'A';
constexpr char FiledAgainTag = 'R';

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

QByteArray blockEntry(const QByteArray &reply, bool late, char tag = BlockTag)
{
    QByteArray entry;
    entry.reserve(reply.size() + 6);
    entry.append(tag);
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
        if (tag == BlockTag || tag == HandedOutTag) {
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
            if (tag == BlockTag)
                j.blocks.append(block);
            j.lastBlock = block.reply;
            j.lastLate = block.late;
            j.answered = false;
        } else if (tag == AnsweredTag) {
            j.answered = true;
        } else if (tag == FiledAgainTag) {
            quint32 end = 0, length = 0;
            if (!takeNumber(bytes, at, 2, a) || !takeNumber(bytes, at, 4, end) ||
                !takeNumber(bytes, at, 1, length) || at + qsizetype(length) > bytes.size())
                return cutOff();
            Progress p{int(a), 0, false, QString::fromLatin1(bytes.mid(at, length)), qint64(end), true};
            at += length;
            if (!j.blocks.isEmpty())
                j.blocks.first().progress.append(p);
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
        } else if (tag == FiledAtTag) {
            if (!takeNumber(bytes, at, 4, a))
                return cutOff();
            if (a >= quint32(j.held.size())) {
                j.damaged = true;
                return j;
            }
            j.held.removeAt(a);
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
    if (m_fileOf) {
        for (Held &h : m_held)
            h.file = m_fileOf(h.event);
    }
    if (!m_blocks.isEmpty())
        findLost(m_blocks.first());
    // Without an answer noted, the 'G' of the block kept last may not have
    // reached the logger: the block may come again.
    if (!j.answered) {
        m_unconfirmed = j.lastBlock;
        m_unconfirmedLate = j.lastLate;
    }
    m_answerNoted = j.answered || j.lastBlock.isEmpty();
    // What is read is filed; a new journal of it replaces this one at the
    // first write, so a cut-off entry cannot spoil what follows.
    m_rewrite = j.readable < bytes.size();
}

void PendingRecords::findLost(Block &block)
{
    // Per record, the last word on where it went counts (filed again after
    // an earlier cut, it sits elsewhere).
    QMap<int, Progress> latest;
    for (const Progress &p : std::as_const(block.progress))
        latest[p.next] = p;
    // What a killed run wrote may still be only in the page cache: pushed to
    // the disk before it is relied on. A file that cannot be pushed holds
    // nothing sure: its records are filed again (twice rather than lost).
    const QString dir = m_folder();
    QSet<QString> synced, failing;
    for (const Progress &p : std::as_const(latest)) {
        if (p.file.isEmpty() || synced.contains(p.file) || failing.contains(p.file))
            continue;
        if (m_ops.syncFile(dir + p.file))
            synced.insert(p.file);
        else
            failing.insert(p.file);
    }
    for (const Progress &p : std::as_const(latest)) {
        if (!p.file.isEmpty() && (failing.contains(p.file) || m_ops.size(dir + p.file) < p.end))
            block.lost.append(p.next);
    }
}

void PendingRecords::refiled(int next)
{
    load();
    if (m_blocks.isEmpty())
        return;
    const QByteArray name = m_filedTo.toLatin1().left(255);
    QByteArray entry(1, FiledAgainTag);
    putNumber(entry, quint32(next), 2);
    putNumber(entry, quint32(name.isEmpty() ? 0 : m_filedEnd), 4);
    putNumber(entry, quint32(name.size()), 1);
    entry.append(name);
    (void)write(entry, false);
    Block &b = m_blocks.first();
    b.progress.append({next, 0, false, m_filedTo, name.isEmpty() ? -1 : m_filedEnd, true});
    b.lost.removeAll(next);
    m_filedTo.clear();
    m_refileUnsynced = true;
}

bool PendingRecords::refilePending()
{
    load();
    return m_refileUnsynced || (!m_blocks.isEmpty() && !m_blocks.first().lost.isEmpty());
}

bool PendingRecords::pushRefiled()
{
    load();
    if (!m_refileUnsynced)
        return true;
    // The day files first: the journal's entries say the records are there.
    if ((m_syncFiled && !m_syncFiled()) || !write({}, true))
        return false;
    m_refileUnsynced = false;
    return true;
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
    // The new journal's progress stands for the records filed so far: they
    // must be on the disk before it replaces the old one.
    if (m_syncFiled && !m_syncFiled())
        return false;
    QByteArray rest;
    for (const Block &b : std::as_const(m_blocks)) {
        rest.append(blockEntry(b.reply, b.late));
        // Where each record went, as it was: a start checks it against the
        // day files and files again what a power cut took from them.
        for (const Progress &p : b.progress) {
            const QByteArray name = p.file.toLatin1().left(255);
            if (p.again) {
                rest.append(FiledAgainTag);
                putNumber(rest, quint32(p.next), 2);
                putNumber(rest, quint32(std::max<qint64>(p.end, 0)), 4);
                putNumber(rest, quint32(name.size()), 1);
                rest.append(name);
                continue;
            }
            rest.append(name.isEmpty() ? ProgressTag : FiledProgressTag);
            putNumber(rest, quint32(p.next), 2);
            putNumber(rest, quint32(p.shift), 1);
            putNumber(rest, p.strayPending ? 1 : 0, 1);
            if (!name.isEmpty()) {
                putNumber(rest, quint32(p.end), 4);
                putNumber(rest, quint32(name.size()), 1);
                rest.append(name);
            }
        }
        // The block's place, unless its last entry says it already (a bare
        // one would stand for that record as if it waited here).
        const auto last = std::find_if(b.progress.crbegin(), b.progress.crend(),
                                       [](const Progress &p) { return !p.again; });
        if (last == b.progress.crend() || last->next != b.next || last->shift != b.shift ||
            last->strayPending != b.strayPending) {
            rest.append(ProgressTag);
            putNumber(rest, quint32(b.next), 2);
            putNumber(rest, quint32(b.shift), 1);
            putNumber(rest, b.strayPending ? 1 : 0, 1);
        }
    }
    for (const Held &h : std::as_const(m_held)) {
        rest.append(HeldTag);
        rest.append(DayFileRecord::encode(h.event));
    }
    // What the repeat checks look for, or that nothing is looked for.
    if (!m_unconfirmed.isEmpty())
        rest.append(blockEntry(m_unconfirmed, m_unconfirmedLate, HandedOutTag));
    else if (!m_blocks.isEmpty())
        rest.append(AnsweredTag);
    m_answerNoted = m_unconfirmed.isEmpty();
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

bool PendingRecords::write(const QByteArray &entry, bool pushed, const QByteArray *rebuilt)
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
        bytes = rebuilt ? *rebuilt : entry;
    }
    if (bytes.isEmpty()) {
        // Only a push of what is there (or nothing left to write).
        if (!pushed || !m_ops.exists(path()) || sync())
            return true;
        failed();
        return false;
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
    // the same, and later entries follow them. The block kept last stays
    // while its 'G' may not have arrived: a restart must still know it.
    if (m_blocks.isEmpty() && m_held.isEmpty() && m_unconfirmed.isEmpty() && !m_rewrite &&
        m_ops.size(path()) > 0 && m_ops.truncate(path(), 0))
        m_answerNoted = true;
}

bool PendingRecords::keepBlock(const QByteArray &reply, bool late, const QByteArray &handedOut)
{
    // The day files would not take the last block, or records a power cut
    // took wait to be filed again: the logger keeps the next block until
    // they are on the disk (the notice is up already).
    if (m_finishPending || refilePending())
        return false;
    // With only its new records kept, the block as handed out goes with it
    // (in the same write): it is what comes again after a lost 'G'.
    QByteArray entry = blockEntry(reply, late);
    if (!handedOut.isEmpty() && handedOut != reply)
        entry += blockEntry(handedOut, late, HandedOutTag);
    if (!write(entry, true))
        return false;
    m_answerNoted = false;
    Block block;
    block.reply = reply;
    block.late = late;
    block.strayPending = late;
    m_blocks.append(block);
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
    load();
    const bool armed = !m_unconfirmed.isEmpty();
    m_unconfirmed.clear();
    if (!m_loaded)
        return;
    // Not pushed: the block's done entry pushes it. A power cut before that
    // leaves the block kept without it, taken as one whose 'G' may be lost.
    if (m_blocks.isEmpty() && m_held.isEmpty()) {
        if (armed)
            emptyWhenDone(); // it held only the block kept last
    } else if (!m_answerNoted && write(QByteArray(1, AnsweredTag), false)) {
        m_answerNoted = true;
    }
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
    QByteArray progress(1, ProgressTag);
    putNumber(progress, quint32(next), 2);
    putNumber(progress, quint32(shift), 1);
    putNumber(progress, strayPending ? 1 : 0, 1);
    // A record held meanwhile and its progress are one entry: a write torn
    // by a power cut keeps both or neither.
    QByteArray entry = progress;
    if (m_deferred.size() == 1) {
        entry[0] = HeldProgressTag;
        entry.append(m_deferred.takeFirst());
    } else if (!m_filedTo.isEmpty()) {
        const QByteArray name = m_filedTo.toLatin1().left(255);
        entry[0] = FiledProgressTag;
        putNumber(entry, quint32(m_filedEnd), 4);
        putNumber(entry, quint32(name.size()), 1);
        entry.append(name);
    }
    const QString file = entry[0] == FiledProgressTag ? m_filedTo : QString();
    m_filedTo.clear();
    // Not pushed to the disk: the next start checks it against the day file
    // (a power cut may keep the one and not the other) and files the record
    // again when it is not there; at worst records of the block being filed
    // are filed a second time, none is lost. A journal rebuilt from memory
    // holds the held record already: then only the progress follows it.
    (void)write(entry, false, entry[0] == HeldProgressTag ? &progress : nullptr);
    Block &b = m_blocks.first();
    b.progress.append({next, shift, strayPending, file, file.isEmpty() ? -1 : m_filedEnd, false});
    b.next = next;
    b.shift = shift;
    b.strayPending = strayPending;
}

bool PendingRecords::finishBlock()
{
    load();
    if (m_blocks.isEmpty())
        return true;
    // The block's records reach the disk before the journal forgets them.
    // A sync the disk refuses (told with the day file's notice) keeps the
    // block here; the next try writes the records again and pushes them.
    m_finishPending = m_syncFiled && !m_syncFiled();
    if (m_finishPending)
        return false;
    (void)write(QByteArray(1, BlockDoneTag), true);
    m_blocks.removeFirst();
    emptyWhenDone();
    return true;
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
    const QString file = m_fileOf ? m_fileOf(event) : QString();
    if (m_deferHold) {
        m_held.append({event, shown, false, file});
        m_deferred.append(record); // rebuilt from memory should the write fail
        return;
    }
    // Written before it is in memory: a rebuilt journal would hold it twice.
    (void)write(HeldTag + record, false);
    m_held.append({event, shown, false, file});
}

bool PendingRecords::heldEventFiled(int index)
{
    load();
    if (index < 0 || index >= m_held.size())
        return true;
    if (m_syncFiled && !m_syncFiled()) {
        m_held[index].appended = true;
        m_held[index].shown = true; // the caller showed it before
        return false;
    }
    QByteArray entry(1, FiledTag);
    if (index > 0) {
        entry[0] = FiledAtTag;
        putNumber(entry, quint32(index), 4);
    }
    (void)write(entry, true);
    m_held.removeAt(index);
    emptyWhenDone();
    return true;
}

bool PendingRecords::hasHeldEvents()
{
    load();
    return !m_held.isEmpty();
}

bool PendingRecords::holdsFor(const QString &file)
{
    load();
    return std::any_of(m_held.cbegin(), m_held.cend(), [&file](const Held &h) { return h.file == file; });
}

PendingRecords::Held PendingRecords::heldEvent(int index)
{
    load();
    return index < 0 || index >= m_held.size() ? Held{} : m_held.at(index);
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
