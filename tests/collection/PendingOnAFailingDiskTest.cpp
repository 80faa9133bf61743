// The journal and the day files on a disk that fails: syncs that fail (once,
// always, every second time), a machine restarted after them, and the
// journal's own state across restarts. The disk is MemoryFileOps: it keeps
// apart what reads back and what the disk itself holds.
#include "CollectingProgram.h"
#include "support/MemoryFileOps.h"

#include "collection/PendingRecords.h"
#include "events/DayFileRecord.h"

#include <QBuffer>

#include <algorithm>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kvr;
using namespace kvr::test;

namespace {

constexpr uint32_t OneDay = 24 * 60 * 60;
const QString Root = u"/kvr/"_s;
const QString Logs = u"/kvr/logs/"_s;
const QString FirstDay = Logs + u"EL150114.KVR"_s;
const QString SecondDay = Logs + u"EL150115.KVR"_s;

// Record n decodes as "Invalid Code: n" at EventTime + n (+ a day when asked).
QByteArray rec(int n, uint32_t later = 0)
{
    const auto raw =
        rawRecord({uint8_t(0x40 | (n % 10)), 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, EventTime + later + n);
    return QByteArray(reinterpret_cast<const char *>(raw.data()), raw.size());
}

ScriptedChannel::Reply blockOf(int first, int count)
{
    QByteArray data;
    for (int n = first; n < first + count; ++n)
        data += rec(n);
    return ScriptedChannel::block(data);
}

// The record numbers (seconds after EventTime, days folded) in every day file.
QList<int> filedIn(const QMap<QString, QByteArray> &files)
{
    QList<int> numbers;
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        if (!it.key().contains(u"/EL"_s))
            continue;
        QBuffer buffer;
        buffer.setData(it.value());
        buffer.open(QIODevice::ReadOnly);
        EventStruct e;
        while (DayFileRecord::read(buffer, e))
            numbers.append(int((e.Time - EventTime) % OneDay));
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

QList<int> range(int first, int count)
{
    QList<int> r;
    for (int n = first; n < first + count; ++n)
        r.append(n);
    return r;
}

MemoryFileOps emptyDisk()
{
    MemoryFileOps disk;
    disk.folders = {u"/kvr"_s, u"/kvr/logs"_s};
    disk.settle();
    return disk;
}

// The disk as a restarted machine finds it, and a start of the program on
// it: what the first tick does before it fetches anything.
QList<int> filedAfterReboot(const MemoryFileOps &disk)
{
    MemoryFileOps after;
    after.folders = disk.folders;
    after.files = disk.afterReboot();
    after.settle();
    QStringList trace;
    {
        CollectingProgram start(Root, trace, after);
        (void)start.log.fileHeldEvents();
        start.retriever.logKeptBlocks();
        (void)start.log.fileHeldEvents();
    }
    return filedIn(after.files);
}

TEST(PendingOnAFailingDisk, ABlockLeavesTheJournalOnlyOnceItsRecordsAreOnTheDisk)
{
    const struct {
        const char *what;
        std::function<void(MemoryFileOps &)> fail;
        const char *trace;
        QList<int> acknowledged;
        bool told; // still failing after the records were written anew
    } cases[] = {
        {"the day file's first sync fails", [](MemoryFileOps &d) { d.failSyncOf(u"/EL"_s, 1); },
         "F G F G F G F G", range(0, 9), false},
        {"every second sync of the day file fails", [](MemoryFileOps &d) { d.failEverySyncOf(u"/EL"_s, 2); },
         "F G F G F G F G", range(0, 9), false},
        // The first block waits in the journal; the logger keeps the rest.
        {"every sync of the day file fails", [](MemoryFileOps &d) { d.failSyncOf(u"/EL"_s); }, "F G F",
         range(0, 3), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFileOps disk = emptyDisk();
        c.fail(disk);
        QStringList trace;
        CollectingProgram run(Root, trace, disk);
        run.channel.script['F'] = {blockOf(0, 3), blockOf(3, 3), blockOf(6, 3), ScriptedChannel::block({})};
        (void)run.retriever.GetNewEvents(false);
        EXPECT_EQ(trace.join(u' '), QString::fromLatin1(c.trace));
        EXPECT_EQ(filedIn(disk.files), c.acknowledged) << "what reads back now";
        EXPECT_EQ(filedAfterReboot(disk), c.acknowledged) << "what the disk keeps, filed by the next start";
        EXPECT_EQ(run.messages.notices.isEmpty(), !c.told);
    }
}

TEST(PendingOnAFailingDisk, AHeldEventWhoseFileFailsToSyncIsPushedAgainNotAppendedTwice)
{
    MemoryFileOps disk = emptyDisk();
    QStringList trace;
    CollectingProgram run(Root, trace, disk);
    // The day file takes no append for a moment: the block's record waits.
    disk.failAppend = [](const MemoryFileOps::Op &op) { return op.path.contains(u"/EL"_s); };
    run.channel.script['F'] = {blockOf(7, 1), ScriptedChannel::block({})};
    EXPECT_TRUE(run.retriever.GetNewEvents(false));
    disk.failAppend = {};
    disk.failSyncOf(u"/EL"_s, 2); // the sync and the one after writing anew
    EXPECT_FALSE(run.log.fileHeldEvents());
    EXPECT_EQ(run.log.pending().heldCount(), 1);
    EXPECT_EQ(filedAfterReboot(disk), (QList<int>{7})) << "the journal still has it";
    EXPECT_TRUE(run.log.fileHeldEvents());
    EXPECT_EQ(filedIn(disk.files), (QList<int>{7})) << "appended once";
    EXPECT_EQ(filedAfterReboot(disk), (QList<int>{7}));
    EXPECT_EQ(run.list.rowCount(), 1);
}

TEST(PendingOnAFailingDisk, EveryDayFileIsPushedWhenAnotherOnesSyncFails)
{
    for (const QString &failing : {FirstDay, SecondDay}) {
        SCOPED_TRACE(qPrintable(failing));
        MemoryFileOps disk = emptyDisk();
        disk.failSyncOf(failing);
        QStringList trace;
        CollectingProgram run(Root, trace, disk);
        // Two records before midnight, one after: two day files.
        run.channel.script['F'] = {ScriptedChannel::block(rec(0) + rec(1) + rec(2, OneDay)),
                                   ScriptedChannel::block({})};
        (void)run.retriever.GetNewEvents(false);
        const QString other = failing == FirstDay ? SecondDay : FirstDay;
        EXPECT_EQ(disk.durable.value(other), disk.files.value(other)) << "the other file is on the disk";
        EXPECT_TRUE(run.log.pending().hasBlocks()) << "the block waits for the failing one";
    }
}

TEST(PendingOnAFailingDisk, ADayFileThatCannotBeWrittenHoldsUpOnlyItsOwnEvents)
{
    MemoryFileOps disk = emptyDisk();
    bool firstDayFails = true;
    disk.failAppend = [&](const MemoryFileOps::Op &op) { return firstDayFails && op.path == FirstDay; };
    QStringList trace;
    CollectingProgram run(Root, trace, disk);
    // Records 0-3 before midnight, 10-13 after, in turns.
    run.channel.script['F'] = {ScriptedChannel::block(rec(0) + rec(10, OneDay) + rec(1) + rec(11, OneDay)),
                               ScriptedChannel::block(rec(2) + rec(12, OneDay) + rec(3) + rec(13, OneDay)),
                               ScriptedChannel::block({})};
    EXPECT_TRUE(run.retriever.GetNewEvents(false));
    EXPECT_EQ(filedIn({{SecondDay, disk.files.value(SecondDay)}}), range(10, 4)) << "the other day is filed";
    EXPECT_EQ(run.log.pending().heldCount(), 4);
    EXPECT_FALSE(run.log.fileHeldEvents());
    EXPECT_EQ(run.log.pending().heldCount(), 4);

    firstDayFails = false;
    EXPECT_TRUE(run.log.fileHeldEvents());
    EXPECT_EQ(filedIn({{FirstDay, disk.files.value(FirstDay)}}), range(0, 4));
    QBuffer day;
    day.setData(disk.files.value(FirstDay));
    day.open(QIODevice::ReadOnly);
    EventStruct e;
    QList<uint32_t> order;
    while (DayFileRecord::read(day, e))
        order.append(e.Time);
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << "in the order they came";
    EXPECT_TRUE(run.log.pending().isEmpty());
    EXPECT_EQ(filedAfterReboot(disk), (QList<int>{0, 1, 2, 3, 10, 11, 12, 13}));
}

TEST(PendingOnAFailingDisk, AJournalWithEventsOfTwoDayFilesFiledOutOfTurnReadsBack)
{
    MemoryFileOps disk = emptyDisk();
    {
        PendingRecords left([] { return Logs; }, {}, disk);
        left.setFileOf([](const EventStruct &e) { return e.Time >= EventTime + OneDay ? u"B"_s : u"A"_s; });
        for (const uint32_t t : {0u, OneDay, 1u, OneDay + 1})
            left.holdEvent({EventTime + t, 1, 1, 4, u"x"_s, {}, {}}, true);
        EXPECT_TRUE(left.heldEventFiled(1)); // the second day's first
        EXPECT_TRUE(left.heldEventFiled(2)); // the second day's second
    }
    const PendingRecords::Journal j =
        PendingRecords::readJournal(disk.files.value(Logs + PendingRecords::fileName()));
    EXPECT_FALSE(j.damaged);
    ASSERT_EQ(j.held.size(), 2);
    EXPECT_EQ(j.held[0].event.Time, EventTime);
    EXPECT_EQ(j.held[1].event.Time, EventTime + 1);
}

TEST(PendingOnAFailingDisk, ARestartKnowsWhetherTheLastBlocksAcknowledgementWasAnswered)
{
    using Replies = QList<ScriptedChannel::Reply>;
    const struct {
        const char *what;
        Replies first;        // 'F' replies of the run before the restart (then 'F' fails)
        QList<bool> answered; // its 'G' answers (then answered)
        bool reboot;          // the machine restarts too (a power cut)
        Replies second;       // 'F' replies after the restart
        QList<int> filed;
        bool held = false; // the day file takes nothing in the first run: the journal keeps its records
    } cases[] = {
        {"'G' answered, the records wait in the journal: a new block with the same bytes is filed",
         {blockOf(0, 3)},
         {true},
         false,
         {blockOf(0, 3)},
         {0, 0, 1, 1, 2, 2},
         true},
        {"'G' without an answer: the block handed out again is not filed twice",
         {blockOf(0, 3)},
         {false},
         false,
         {blockOf(0, 3), blockOf(3, 1)},
         range(0, 4)},
        {"'G' without an answer, a power cut",
         {blockOf(0, 3)},
         {false},
         true,
         {blockOf(0, 3), blockOf(3, 1)},
         range(0, 4)},
        {"'G' without an answer, the records wait in the journal",
         {blockOf(0, 3)},
         {false},
         false,
         {blockOf(0, 3), blockOf(3, 1)},
         range(0, 4),
         true},
        {"two 'G's without an answer on a growing block",
         {blockOf(0, 3), blockOf(0, 5)},
         {false, false},
         false,
         {blockOf(0, 5), blockOf(5, 1)},
         range(0, 6)},
        {"the same, a power cut",
         {blockOf(0, 3), blockOf(0, 5)},
         {false, false},
         true,
         {blockOf(0, 5), blockOf(5, 1)},
         range(0, 6)},
        {"the repeat's 'G' answered: the same bytes again are new",
         {blockOf(0, 3), blockOf(0, 3)},
         {false, true},
         false,
         {blockOf(0, 3)},
         {0, 0, 1, 1, 2, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFileOps disk = emptyDisk();
        {
            QStringList trace;
            CollectingProgram run(Root, trace, disk);
            run.channel.script['F'] = c.first;
            for (const bool answered : c.answered)
                run.channel.script['G'].append({answered, {}, false});
            if (c.held)
                disk.failAppend = [](const MemoryFileOps::Op &op) { return op.path.contains(u"/EL"_s); };
            (void)run.retriever.GetNewEvents(false);
            disk.failAppend = {};
        }
        MemoryFileOps after;
        after.folders = disk.folders;
        after.files = c.reboot ? disk.afterReboot() : disk.files;
        after.settle();
        QStringList trace;
        CollectingProgram next(Root, trace, after);
        next.channel.script['F'] = c.second;
        next.channel.script['F'].append(ScriptedChannel::block({}));
        EXPECT_TRUE(next.log.fileHeldEvents());
        EXPECT_TRUE(next.retriever.GetNewEvents(false));
        EXPECT_EQ(filedIn(after.files), c.filed);
    }
}

TEST(PendingOnAFailingDisk, RecordsAPowerCutTookSurviveASecondCutDuringTheRecovery)
{
    const QString journal = Logs + PendingRecords::fileName();
    const struct {
        const char *what;
        uint32_t heldLater; // the held events' day: the block's, or the next
        bool cutOffTail;    // the journal ends in a cut-off entry: the first write rebuilds it
        int cutAt;          // the second cut: before this append of a block record
    } cases[] = {
        {"the journal rebuilt during the recovery", OneDay, true, 2},
        {"events held for the same day file", 0, false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The first run: the block's records went to the day file, the day
        // file's syncs failed, so the journal keeps the block.
        MemoryFileOps disk = emptyDisk();
        disk.failSyncOf(u"/EL"_s);
        {
            QStringList trace;
            CollectingProgram run(Root, trace, disk);
            run.channel.script['F'] = {blockOf(0, 3)};
            (void)run.retriever.GetNewEvents(false);
            // Three events of another source wait for their file behind them.
            disk.failAppend = [](const MemoryFileOps::Op &op) { return op.path.contains(u"/EL"_s); };
            for (int n = 0; n < 3; ++n)
                EXPECT_FALSE(run.log.LogEvent(
                    {EventTime + c.heldLater + 50 + n, 1, 1, 4, QString(120, QChar(u'a' + n)), {}, {}}));
            disk.failAppend = {};
        }
        // The power cut: the journal reached the disk, the day file did not.
        MemoryFileOps cut;
        cut.folders = disk.folders;
        cut.files[journal] = disk.files.value(journal);
        if (c.cutOffTail)
            cut.files[journal] += QByteArray("B\x20\x00", 3);
        cut.settle();
        // The recovery, cut again before the given append of a block record.
        QMap<QString, QByteArray> second;
        int appends = 0;
        cut.failAppend = [&](const MemoryFileOps::Op &op) {
            QBuffer b;
            b.setData(op.bytes);
            b.open(QIODevice::ReadOnly);
            EventStruct e;
            if (op.path.contains(u"/EL"_s) && DayFileRecord::read(b, e) && e.Time < EventTime + 3 &&
                ++appends == c.cutAt)
                second = cut.afterReboot();
            return false;
        };
        {
            QStringList trace;
            CollectingProgram start(Root, trace, cut);
            (void)start.log.fileHeldEvents();
            start.retriever.logKeptBlocks();
            (void)start.log.fileHeldEvents();
        }
        ASSERT_FALSE(second.isEmpty());
        MemoryFileOps last;
        last.folders = disk.folders;
        last.files = second;
        last.settle();
        QStringList trace;
        {
            CollectingProgram start(Root, trace, last);
            (void)start.log.fileHeldEvents();
            start.retriever.logKeptBlocks();
            EXPECT_TRUE(start.log.fileHeldEvents());
        }
        const QList<int> filed = filedIn(last.files);
        for (int n = 0; n < 3; ++n)
            EXPECT_TRUE(filed.contains(n)) << "record " << n << " lost";
        EXPECT_EQ(filed.size(), 6);
    }
}

TEST(PendingOnAFailingDisk, AHeldRecordIsInARebuiltJournalOnce)
{
    const QString journal = Logs + PendingRecords::fileName();
    const struct {
        const char *what;
        bool inBlock; // held while a kept block is filed, or on its own
    } cases[] = {{"a record of a kept block", true}, {"an event of the program's own", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFileOps disk = emptyDisk();
        {
            PendingRecords left([] { return Logs; }, {}, disk);
            if (c.inBlock)
                ASSERT_TRUE(left.keepBlock(blockOf(0, 3).data, false));
            else
                left.holdEvent({EventTime + 5, 1, 1, 4, u"x"_s, {}, {}}, true);
        }
        // A crash cut the next entry off: the first write rebuilds the journal.
        disk.files[journal] += QByteArray("B\x20\x00", 3);
        disk.settle();
        {
            QStringList trace;
            CollectingProgram start(Root, trace, disk);
            disk.failAppend = [](const MemoryFileOps::Op &op) { return op.path.contains(u"/EL"_s); };
            if (c.inBlock)
                start.retriever.logKeptBlocks();
            else
                EXPECT_FALSE(start.log.LogEvent({EventTime + 6, 1, 1, 4, u"y"_s, {}, {}}));
            disk.failAppend = {};
        }
        // The next start files every held record once.
        QStringList trace;
        CollectingProgram next(Root, trace, disk);
        EXPECT_TRUE(next.log.fileHeldEvents());
        next.retriever.logKeptBlocks();
        EXPECT_EQ(filedIn(disk.files), c.inBlock ? range(0, 3) : (QList<int>{5, 6}));
    }
}

} // namespace
