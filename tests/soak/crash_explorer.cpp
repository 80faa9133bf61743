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
// With --fail-syncs N every N-th sync of a day file fails, as Linux fails
// one: the bytes it could not write stay readable until the machine
// restarts, and no later sync writes them (the states end the file before
// them; a file system that keeps the size and reads zeros there is not
// modelled).
// With --double every state is started with its recovery recorded, and
// every state a second power cut during that recovery may leave is started
// and checked against what was acknowledged before the first cut.
//
// With --handover the program is stopped after the block whose 'G' is not
// answered, as when a window asks the collector for the line, and another
// one takes over on the same disk: its start and the block handed out again
// are explored with the rest.
//
//   crash_explorer [--blocks N] [--records N] [--fail-syncs N] [--double] [--handover] [--verbose] [--ops]
// Exit status 0 when every state holds.
#include "../collection/CollectingProgram.h"
#include "support/FakeMessageService.h"
#include "support/FakeShell.h"
#include "support/FixedClock.h"
#include "support/MemoryFileOps.h"

#include "collection/EventDecoder.h"
#include "collection/EventLog.h"
#include "collection/EventLogFile.h"
#include "collection/EventRetriever.h"
#include "common/AppState.h"
#include "events/DayFileRecord.h"
#include "events/EventListModel.h"
#include "events/LogFileSelection.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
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
    MemoryFileOps::Range dropped{0, 0}; // given up by a failed sync
};

// What a power cut may leave of one file: what was synced, what was
// written, and what was written cut at each 512-byte boundary between.
// Bytes a failed sync gave up never reach the disk: the file ends before
// them (the program writes nothing behind them before it writes them anew).
QList<QByteArray> contentsAfterCut(const Inode &inode)
{
    const bool dropped = inode.dropped.first < inode.dropped.second;
    const QByteArray now = dropped ? inode.now.left(inode.dropped.first) : inode.now;
    QList<QByteArray> options{now};
    if (now == inode.synced)
        return options;
    qsizetype common = 0;
    while (common < now.size() && common < inode.synced.size() && now[common] == inode.synced[common])
        ++common;
    options.append(inode.synced);
    options.append(now.left(common));
    for (qsizetype cut = (common / 512 + 1) * 512; cut < now.size(); cut += 512)
        options.append(now.left(cut));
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

    void add(const Figures &other)
    {
        crashPoints += other.crashPoints;
        states += other.states;
        failing += other.failing;
        missing += other.missing;
        twice += other.twice;
        foreign += other.foreign;
        duplicatesAllowed += other.duplicatesAllowed;
        if (firstFailure.isEmpty())
            firstFailure = other.firstFailure;
    }
};

class Explorer {
public:
    // The first cut's explorer: what is on the disk before the run.
    Explorer(const QMap<QString, QByteArray> &initial, std::map<int, int> blockOf, bool verbose, bool twice)
        : m_blockOf(std::move(blockOf)), m_verbose(verbose), m_double(twice)
    {
        for (auto it = initial.constBegin(); it != initial.constEnd(); ++it) {
            m_inodes.append({it.value(), it.value(), {0, 0}});
            m_names[it.key()] = m_synced[it.key()] = int(m_inodes.size() - 1);
            for (const int n : records(it.value()))
                m_expected.insert(n);
        }
    }
    // The second cut's: a state the first left (all of it on the disk after
    // the restart), what had to survive it, the records being filed then.
    Explorer(const QMap<QString, QByteArray> &state, const Explorer &first)
        : m_expected(first.m_expected), m_beingFiled(first.m_beingFiled),
          m_filedAtFirstCut(first.m_beingFiled), m_blockOf(first.m_blockOf), m_verbose(first.m_verbose),
          m_double(false), m_second(true)
    {
        for (auto it = state.constBegin(); it != state.constEnd(); ++it) {
            m_inodes.append({it.value(), it.value(), {0, 0}});
            m_names[it.key()] = m_synced[it.key()] = int(m_inodes.size() - 1);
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
    const Figures &secondCuts() const { return m_secondFigures; }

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
            } else if (op.bytes == "C" || op.bytes == "X" || (op.bytes.size() == 5 && op.bytes[0] == 'Y')) {
                m_doneWritten = true; // the block (or the waiting event) is done once this is on the disk
            }
            break;
        }
        case K::Truncate: {
            Inode &inode = m_inodes[m_names.value(op.path)];
            inode.now.truncate(op.size);
            if (op.size <= inode.dropped.first)
                inode.dropped = {0, 0};
            else
                inode.dropped.second = std::min(inode.dropped.second, op.size);
            break;
        }
        case K::Create: {
            Inode &inode = m_inodes[inodeFor(op.path)];
            inode.now = op.bytes;
            inode.dropped = {0, 0};
            break;
        }
        case K::SyncFile: {
            Inode &inode = m_inodes[m_names.value(op.path)];
            inode.synced = MemoryFileOps::syncedContent(inode.now, inode.dropped);
            if (m_doneWritten && !op.path.mid(op.path.lastIndexOf(u'/') + 1).startsWith(u"EL"_s)) {
                m_doneWritten = false;
                m_doneSynced = true;
                doneOnDisk();
            }
            break;
        }
        case K::SyncFailed: {
            // The pages not yet written are given up (taken as clean).
            Inode &inode = m_inodes[m_names.value(op.path)];
            const qint64 from = std::min<qint64>(inode.synced.size(), inode.now.size());
            const bool had = inode.dropped.first < inode.dropped.second;
            inode.dropped = {had ? std::min(from, inode.dropped.first) : from, qint64(inode.now.size())};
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
            doneOnDisk();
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

    // A done entry is on the disk once its file is synced and the journal's
    // name (a rebuilt journal renamed over it) is too.
    void doneOnDisk()
    {
        if (!m_doneSynced)
            return;
        for (const NameChange &change : std::as_const(m_unsyncedNames)) {
            for (const auto &name : change.names) {
                if (name.first.endsWith(u"PENDING.KVR"_s))
                    return;
            }
        }
        m_doneSynced = false;
        m_beingFiled.clear();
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
        // The same state is judged the same only against the same promises.
        hash.addData(QByteArray::number(qulonglong(m_expected.size())));
        hash.addData(QByteArray::number(qulonglong(m_beingFiled.size())));
        const QByteArray key = hash.result();
        if (m_seen.contains(key))
            return;
        m_seen.insert(key);
        ++m_figures.states;

        MemoryFileOps disk;
        disk.recording = m_double;
        disk.folders = {u"/kvr"_s, Logs};
        disk.files = state;
        QStringList trace;
        {
            Program start(AppDir, trace, disk);
            // What the first tick does before it fetches anything.
            (void)start.log.fileHeldEvents();
            start.retriever.logKeptBlocks();
            (void)start.log.fileHeldEvents();
        }
        if (m_double) {
            // A second power cut anywhere in that recovery.
            Explorer second(state, *this);
            m_secondFigures.add(second.run(disk.ops));
        }
        int foreign = 0;
        const std::map<int, int> counts = filedRecords(disk.files, foreign);
        int missing = 0, twice = 0, allowed = 0;
        for (const int n : m_expected) {
            const auto it = counts.find(n);
            if (it == counts.end())
                ++missing;
        }
        int example = -1; // a record filed twice
        for (const auto &[n, count] : counts) {
            if (count > 1 && (m_beingFiled.contains(n) || m_filedAtFirstCut.contains(n)))
                ++allowed;
            else if (count > 1 && ++twice == 1)
                example = n;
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
        const QString what =
            u"%1before operation %2: %3 acknowledged missing, %4 twice (record %5), %6 never handed out"_s
                .arg(m_second ? u"second cut, "_s : QString())
                .arg(m_figures.crashPoints - 1)
                .arg(missing)
                .arg(twice)
                .arg(example)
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
    QSet<int> m_beingFiled;   // appended since the journal's last done entry on the disk
    bool m_doneWritten = false;
    // Second cut: the block being filed at the first one may be there twice
    // (its recovery filed it again), whatever the recovery did since.
    QSet<int> m_filedAtFirstCut;
    bool m_doneSynced = false;
    std::map<int, int> m_blockOf;
    QSet<QByteArray> m_seen;
    Figures m_figures;
    Figures m_secondFigures;
    bool m_verbose;
    bool m_double;
    bool m_second = false;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int blocks = 4;
    int perBlock = 12;
    bool verbose = false;
    bool listOps = false;
    int failSyncs = 0;
    bool twice = false;
    bool handover = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--blocks") && i + 1 < argc)
            blocks = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--records") && i + 1 < argc)
            perBlock = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--fail-syncs") && i + 1 < argc)
            failSyncs = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--double"))
            twice = true;
        else if (!std::strcmp(argv[i], "--handover"))
            handover = true;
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
    auto run = std::make_unique<Program>(AppDir, trace, disk);
    run->channel.script['F'] = replies;
    int fetches = 0;
    int acks = 0;
    const auto wire = [&](Program &program) {
        program.channel.onCall = [&] {
            const char code = program.channel.calls.last().command.at(1);
            if (code == 'F') {
                ++fetches;
            } else if (code == 'G') {
                if (acks++ == lostG) {
                    program.channel.script['G'].append({false, {}, false});
                    // The window asks for the line in this block: the
                    // program stops after it, before the logger hands it
                    // out again.
                    if (handover)
                        program.retriever.stopAfterBlock();
                } else if (handedOut[fetches - 1] >= 0) {
                    disk.mark(handedOut[fetches - 1]);
                }
            }
        };
    };
    wire(*run);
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
    if (failSyncs > 0)
        disk.failEverySyncOf(u"/EL"_s, failSyncs);
    bool fetched = run->retriever.GetNewEvents(false);
    if (handover) {
        // Handed over: this program lets go of everything, the next one
        // starts on the same disk, does what its first tick does and goes on
        // where the logger stands.
        const auto left = run->channel.script;
        run.reset();
        run = std::make_unique<Program>(AppDir, trace, disk);
        run->channel.script = left;
        wire(*run);
        (void)run->log.fileHeldEvents();
        run->retriever.logKeptBlocks();
        fetched = run->retriever.GetNewEvents(false) && fetched;
    }
    const bool filed = run->log.fileHeldEvents();
    disk.failAppend = {};
    disk.failSync = {};

    if (listOps) {
        static const char *const kinds[] = {
            "append",      "truncate", "create",      "sync",
            "sync folder", "rename",   "make folder", "'G' reached the logger",
            "sync failed"};
        for (qsizetype i = 0; i < disk.ops.size(); ++i) {
            const MemoryFileOps::Op &op = disk.ops[i];
            std::printf("%4lld %s %s %s %lld bytes %s\n", static_cast<long long>(i), kinds[int(op.kind)],
                        qPrintable(op.path), qPrintable(op.to), static_cast<long long>(op.bytes.size()),
                        op.bytes.size() == 1 ? op.bytes.constData() : "");
        }
    }
    long failedSyncs = 0;
    for (const MemoryFileOps::Op &op : std::as_const(disk.ops))
        failedSyncs += op.kind == MemoryFileOps::Kind::SyncFailed;
    Explorer explorer(initial, blockOf, verbose, twice);
    const Figures f = explorer.run(disk.ops);
    std::printf("run: %d blocks of %d records, fetch %s, waiting events %s, %lld file operations, %ld failed "
                "syncs\n",
                blocks, perBlock, fetched ? "ok" : "failed", filed ? "filed" : "still waiting",
                static_cast<long long>(disk.ops.size()), failedSyncs);
    const auto print = [](const char *what, const Figures &g) {
        std::printf(
            "%s: crash points %ld, states explored %ld, failing %ld (acknowledged missing %ld, filed twice "
            "%ld, never handed out %ld); states with the block being filed twice %ld\n",
            what, g.crashPoints, g.states, g.failing, g.missing, g.twice, g.foreign, g.duplicatesAllowed);
        if (!g.firstFailure.isEmpty())
            std::printf("first failing state: %s\n", qPrintable(g.firstFailure));
    };
    print("one cut", f);
    if (twice)
        print("a second cut during the recovery", explorer.secondCuts());
    const bool held = f.failing == 0 && explorer.secondCuts().failing == 0;
    return held && fetched && filed ? 0 : 1;
}
