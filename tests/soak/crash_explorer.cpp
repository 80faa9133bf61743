// Crash-state explorer: what a power cut may leave of the collection road.
//
// One run of the real road (EventRetriever, EventLog, EventLogFile and the
// pending-records file, on a scripted logger: several blocks, a day change,
// a 'G' that does not arrive, a day-file append that fails) goes through a
// file system in memory that records every operation. From the record the
// explorer builds every state the disk may be left in by a power cut before
// each operation, under what POSIX promises:
//   - a file's bytes written after its last fdatasync may be missing, or cut
//     at any 512-byte boundary (or the file may still hold what was synced);
//   - new names and renames after the folder's last fsync may be undone, the
//     later ones first.
// On each distinct state it starts the program's loader (what the first
// tick does: file the waiting events, then the kept blocks) and checks:
//   - every record whose 'G' reached the logger, and every record that was in
//     a day file before the run, is in a day file;
//   - no record is there twice, except records of the block being filed at
//     the cut (their progress in the journal is not pushed to the disk);
//   - no record is there that the logger never handed out.
//
//   crash_explorer [--blocks N] [--records N] [--verbose] [--ops]
// Exit status 0 when every state holds.
#include "../collection/CollectingProgram.h"
#include "support/FakeMessageService.h"
#include "support/FakeShell.h"
#include "support/FixedClock.h"
#include "support/MemoryFileOps.h"

#include "collection/EventDecoder.h"
#include "collection/EventLog.h"
#include "collection/EventLogFile.h"
#include "events/LogFileSelection.h"
#include "collection/EventRetriever.h"
#include "common/AppState.h"
#include "events/DayFileRecord.h"
#include "events/EventListModel.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

using namespace Qt::StringLiterals;
using namespace kvr;
using namespace kvr::test;

namespace {

const QString AppDir = u"/kvr/"_s;
const QString Logs = u"/kvr/logs"_s;
// Ten minutes between records: a run of 30 or more crosses midnight.
constexpr uint32_t Step = 600;
constexpr int EarlierFirst = 1000; // records in the day file before the run

uint32_t timeOf(int n)
{
    return EventTime + uint32_t(n) * Step;
}

QByteArray record(int n)
{
    const auto raw = rawRecord({uint8_t(0x40 | (n % 10)), 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, timeOf(n));
    return QByteArray(reinterpret_cast<const char *>(raw.data()), raw.size());
}

// One start of the program's collecting side over a file system.
using Program = CollectingProgram;

// The record numbers in every day file, as far as each reads.
std::map<int, int> filedRecords(const QMap<QString, QByteArray> &files, int &foreign)
{
    std::map<int, int> counts;
    foreign = 0;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QString name = it.key().mid(it.key().lastIndexOf(u'/') + 1);
        if (!name.startsWith(u"EL"_s))
            continue;
        QBuffer buffer;
        buffer.setData(it.value());
        buffer.open(QIODevice::ReadOnly);
        EventStruct e;
        while (DayFileRecord::read(buffer, e)) {
            const uint32_t since = e.Time - EventTime;
            if (e.Time >= EventTime && since % Step == 0)
                ++counts[int(since / Step)];
            else
                ++foreign;
        }
    }
    return counts;
}

struct Inode {
    QByteArray now;
    QByteArray synced;
};

// What a power cut may leave of one file: what was synced, what was
// written, and what was written cut at each 512-byte boundary between.
QList<QByteArray> contentsAfterCut(const Inode &inode)
{
    QList<QByteArray> options{inode.now};
    if (inode.now == inode.synced)
        return options;
    qsizetype common = 0;
    while (common < inode.now.size() && common < inode.synced.size() &&
           inode.now[common] == inode.synced[common])
        ++common;
    options.append(inode.synced);
    options.append(inode.now.left(common));
    for (qsizetype cut = (common / 512 + 1) * 512; cut < inode.now.size(); cut += 512)
        options.append(inode.now.left(cut));
    return options;
}

struct NameChange {
    QString folder;
    QList<QPair<QString, int>> names; // inode, or -1: the name is gone
};

struct Figures {
    long crashPoints = 0;
    long states = 0;
    long failing = 0;
    long missing = 0;
    long twice = 0;
    long foreign = 0;
    long duplicatesAllowed = 0;
    QString firstFailure;
};

class Explorer {
public:
    Explorer(const QMap<QString, QByteArray> &initial, std::map<int, int> blockOf, bool verbose)
        : m_blockOf(std::move(blockOf)), m_verbose(verbose)
    {
        for (auto it = initial.constBegin(); it != initial.constEnd(); ++it) {
            m_inodes.append({it.value(), it.value()});
            m_names[it.key()] = m_synced[it.key()] = int(m_inodes.size() - 1);
            for (const int n : records(it.value()))
                m_expected.insert(n);
        }
    }

    Figures run(const QList<MemoryFileOps::Op> &ops)
    {
        for (const MemoryFileOps::Op &op : ops) {
            explore();
            apply(op);
        }
        explore();
        return m_figures;
    }

private:
    static QList<int> records(const QByteArray &bytes)
    {
        QList<int> numbers;
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        EventStruct e;
        while (DayFileRecord::read(buffer, e))
            numbers.append(int((e.Time - EventTime) / Step));
        return numbers;
    }

    int inodeFor(const QString &path)
    {
        if (m_names.contains(path))
            return m_names[path];
        m_inodes.append(Inode{});
        const int id = int(m_inodes.size() - 1);
        m_names[path] = id;
        m_unsyncedNames.append(NameChange{MemoryFileOps::folderOf(path), {{path, id}}});
        return id;
    }

    void apply(const MemoryFileOps::Op &op)
    {
        using K = MemoryFileOps::Kind;
        switch (op.kind) {
        case K::Append: {
            m_inodes[inodeFor(op.path)].now.append(op.bytes);
            const bool dayFile = op.path.mid(op.path.lastIndexOf(u'/') + 1).startsWith(u"EL"_s);
            if (dayFile) {
                for (const int n : records(op.bytes))
                    m_beingFiled.insert(n);
            } else if (op.bytes == "C" || op.bytes == "X") {
                m_beingFiled.clear(); // the block (or the waiting event) is done
            }
            break;
        }
        case K::Truncate:
            m_inodes[m_names.value(op.path)].now.truncate(op.size);
            break;
        case K::Create:
            m_inodes[inodeFor(op.path)].now = op.bytes;
            break;
        case K::SyncFile: {
            Inode &inode = m_inodes[m_names.value(op.path)];
            inode.synced = inode.now;
            break;
        }
        case K::SyncFolder:
            for (qsizetype i = 0; i < m_unsyncedNames.size();) {
                if (m_unsyncedNames[i].folder != op.path) {
                    ++i;
                    continue;
                }
                applyNames(m_synced, m_unsyncedNames[i]);
                m_unsyncedNames.removeAt(i);
            }
            break;
        case K::Rename: {
            const int id = m_names.take(op.path);
            m_names[op.to] = id;
            m_unsyncedNames.append(NameChange{MemoryFileOps::folderOf(op.to), {{op.to, id}, {op.path, -1}}});
            break;
        }
        case K::MakeFolder:
            break; // the folders are there before the run
        case K::Mark:
            // 'G' reached the logger: the block's records are acknowledged.
            for (const auto &[n, block] : m_blockOf) {
                if (block == op.size)
                    m_expected.insert(n);
            }
            break;
        }
    }

    static void applyNames(QMap<QString, int> &names, const NameChange &change)
    {
        for (const auto &[name, id] : change.names) {
            if (id < 0)
                names.remove(name);
            else
                names[name] = id;
        }
    }

    // Every state a power cut now may leave, each distinct one checked once.
    void explore()
    {
        ++m_figures.crashPoints;
        QMap<QString, int> names = m_synced;
        for (qsizetype undone = 0; undone <= m_unsyncedNames.size(); ++undone) {
            if (undone > 0)
                applyNames(names, m_unsyncedNames[undone - 1]);
            QList<QString> paths = names.keys();
            QMap<QString, QByteArray> state;
            combine(names, paths, 0, state);
        }
    }

    void combine(const QMap<QString, int> &names, const QList<QString> &paths, qsizetype at,
                 QMap<QString, QByteArray> &state)
    {
        if (at == paths.size()) {
            check(state);
            return;
        }
        for (const QByteArray &content : contentsAfterCut(m_inodes[names.value(paths[at])])) {
            state[paths[at]] = content;
            combine(names, paths, at + 1, state);
        }
        state.remove(paths[at]);
    }

    void check(const QMap<QString, QByteArray> &state)
    {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (auto it = state.constBegin(); it != state.constEnd(); ++it) {
            hash.addData(it.key().toUtf8());
            hash.addData(QByteArray::number(it.value().size()));
            hash.addData(it.value());
        }
        const QByteArray key = hash.result();
        if (m_seen.contains(key))
            return;
        m_seen.insert(key);
        ++m_figures.states;

        MemoryFileOps disk;
        disk.recording = false;
        disk.folders = {u"/kvr"_s, Logs};
        disk.files = state;
        QStringList trace;
        {
            Program start(AppDir, trace, disk);
            // What the first tick does before it fetches anything.
            start.log.fileHeldEvents();
            start.retriever.logKeptBlocks();
            start.log.fileHeldEvents();
        }
        int foreign = 0;
        const std::map<int, int> counts = filedRecords(disk.files, foreign);
        int missing = 0, twice = 0, allowed = 0;
        for (const int n : m_expected) {
            const auto it = counts.find(n);
            if (it == counts.end())
                ++missing;
        }
        for (const auto &[n, count] : counts) {
            if (count > 1 && m_beingFiled.contains(n))
                ++allowed;
            else if (count > 1)
                ++twice;
            if (!m_expected.count(n) && !m_blockOf.count(n))
                ++foreign;
        }
        m_figures.duplicatesAllowed += allowed > 0;
        if (missing + twice + foreign == 0)
            return;
        ++m_figures.failing;
        m_figures.missing += missing > 0;
        m_figures.twice += twice > 0;
        m_figures.foreign += foreign > 0;
        const QString what = u"before operation %1: %2 acknowledged missing, %3 twice, %4 never handed out"_s
                                 .arg(m_figures.crashPoints - 1)
                                 .arg(missing)
                                 .arg(twice)
                                 .arg(foreign);
        if (m_figures.firstFailure.isEmpty())
            m_figures.firstFailure = what;
        if (m_verbose)
            std::printf("failing %s\n", qPrintable(what));
    }

    QList<Inode> m_inodes;
    QMap<QString, int> m_names;  // what the program sees
    QMap<QString, int> m_synced; // what the folders' last syncs keep
    QList<NameChange> m_unsyncedNames;
    std::set<int> m_expected; // on the disk before the run, or acknowledged
    QSet<int> m_beingFiled;   // appended since the journal's last done entry
    std::map<int, int> m_blockOf;
    QSet<QByteArray> m_seen;
    Figures m_figures;
    bool m_verbose;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int blocks = 4;
    int perBlock = 12;
    bool verbose = false;
    bool listOps = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--blocks") && i + 1 < argc)
            blocks = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--records") && i + 1 < argc)
            perBlock = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--verbose"))
            verbose = true;
        else if (!std::strcmp(argv[i], "--ops"))
            listOps = true;
    }
    blocks = std::max(blocks, 3);
    perBlock = std::max(perBlock, 2);

    // Before the run: a day file with three records, on the disk.
    QByteArray earlier;
    for (int n = EarlierFirst; n < EarlierFirst + 3; ++n) {
        EventStruct e;
        e.Time = timeOf(n);
        e.Kind = 4;
        e.EventText = u"Earlier"_s;
        earlier += DayFileRecord::encode(e);
    }
    const QString firstDay = Logs + u'/' + LogFileSelection::fileNameOf(timeOf(0), 4, QTimeZone::utc(), 0);
    MemoryFileOps disk;
    disk.folders = {u"/kvr"_s, Logs};
    disk.files[firstDay] = earlier;
    const QMap<QString, QByteArray> initial = disk.files;

    // The logger hands out `blocks` blocks; the second one's 'G' does not
    // arrive, so it comes again; the records run over midnight (record 30).
    std::map<int, int> blockOf;
    QList<int> handedOut; // block per 'F'
    QList<ScriptedChannel::Reply> replies;
    for (int b = 0; b < blocks; ++b) {
        QByteArray data;
        for (int n = b * perBlock; n < (b + 1) * perBlock; ++n) {
            data += record(n);
            blockOf[n] = b;
        }
        const auto reply = ScriptedChannel::block(data);
        for (int again = 0; again < (b == 1 ? 2 : 1); ++again) {
            replies.append(reply);
            handedOut.append(b);
        }
    }
    replies.append(ScriptedChannel::block({}));
    handedOut.append(-1);
    const int lostG = 1; // the 'G' of the second 'F'

    QStringList trace;
    Program run(AppDir, trace, disk);
    run.channel.script['F'] = replies;
    int fetches = 0;
    int acks = 0;
    run.channel.onCall = [&] {
        const char code = run.channel.calls.last().command.at(1);
        if (code == 'F') {
            ++fetches;
        } else if (code == 'G') {
            if (acks++ == lostG)
                run.channel.script['G'].append({false, {}, false});
            else if (handedOut[fetches - 1] >= 0)
                disk.mark(handedOut[fetches - 1]);
        }
    };
    // One append fails (a full disk for a moment): the record and the ones
    // behind it wait in the journal and are filed by the next tick.
    const int failing = 2 * perBlock + 1;
    bool failed = false;
    disk.failAppend = [&](const MemoryFileOps::Op &op) {
        if (failed || !op.path.contains(u"/EL"_s))
            return false;
        QBuffer buffer;
        buffer.setData(op.bytes);
        buffer.open(QIODevice::ReadOnly);
        EventStruct e;
        if (!DayFileRecord::read(buffer, e) || e.Time != timeOf(failing))
            return false;
        failed = true;
        return true;
    };
    const bool fetched = run.retriever.GetNewEvents(false);
    const bool filed = run.log.fileHeldEvents();
    disk.failAppend = {};

    if (listOps) {
        static const char *const kinds[] = {
            "append",      "truncate", "create",      "sync",
            "sync folder", "rename",   "make folder", "'G' reached the logger"};
        for (qsizetype i = 0; i < disk.ops.size(); ++i) {
            const MemoryFileOps::Op &op = disk.ops[i];
            std::printf("%4lld %s %s %s %lld bytes %s\n", static_cast<long long>(i), kinds[int(op.kind)],
                        qPrintable(op.path), qPrintable(op.to), static_cast<long long>(op.bytes.size()),
                        op.bytes.size() == 1 ? op.bytes.constData() : "");
        }
    }
    Explorer explorer(initial, blockOf, verbose);
    const Figures f = explorer.run(disk.ops);
    std::printf("run: %d blocks of %d records, fetch %s, waiting events %s, %lld file operations\n", blocks,
                perBlock, fetched ? "ok" : "failed", filed ? "filed" : "still waiting",
                static_cast<long long>(disk.ops.size()));
    std::printf(
        "crash points %ld, states explored %ld, failing %ld (acknowledged missing %ld, filed twice %ld, "
        "never handed out %ld); states with the block being filed twice %ld\n",
        f.crashPoints, f.states, f.failing, f.missing, f.twice, f.foreign, f.duplicatesAllowed);
    if (!f.firstFailure.isEmpty())
        std::printf("first failing state: %s\n", qPrintable(f.firstFailure));
    return f.failing == 0 && fetched && filed ? 0 : 1;
}
