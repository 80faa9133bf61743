// Acknowledged events are never lost: a block is kept in the pending-records
// file before 'G', events whose day file cannot be written wait there in
// their order, and what a killed run left is filed by the next one.
#include "CollectingProgram.h"
#include "support/FakeMessageService.h"
#include "support/FakeShell.h"
#include "support/FixedClock.h"

#include "collection/EventDecoder.h"
#include "collection/EventLog.h"
#include "collection/EventLogFile.h"
#include "collection/EventRetriever.h"
#include "collection/PendingRecords.h"
#include "common/AppState.h"
#include "events/DayFileRecord.h"
#include "events/EventListModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace kvr;
using namespace kvr::test;

namespace {

// Record n decodes as "Invalid Code: n"; all of them fall on 14 January 2015.
QByteArray record(int n)
{
    const auto raw = rawRecord({uint8_t(0x40 | (n % 10)), 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, EventTime + n);
    return QByteArray(reinterpret_cast<const char *>(raw.data()), raw.size());
}

QByteArray records(int first, int count)
{
    QByteArray data;
    for (int n = first; n < first + count; ++n)
        data += record(n);
    return data;
}

const QString DayFile = u"EL150114.KVR"_s;

using Program = CollectingProgram;

class Pending : public ::testing::Test {
protected:
    QString logs() const { return dir.path() + u"/logs/"_s; }
    QString appDir() const { return dir.path() + u'/'; }

    // The times (record numbers) in a day file, in file order.
    QList<int> filed(const QString &name = DayFile) const
    {
        QList<int> numbers;
        QFile f(logs() + name);
        if (!f.open(QIODevice::ReadOnly))
            return numbers;
        EventStruct e;
        while (DayFileRecord::read(f, e))
            numbers.append(int(e.Time - EventTime));
        return numbers;
    }
    qint64 pendingSize() const { return QFileInfo(logs() + PendingRecords::fileName()).size(); }

    static QList<int> range(int first, int count)
    {
        QList<int> r;
        for (int n = first; n < first + count; ++n)
            r.append(n);
        return r;
    }

    QTemporaryDir dir;
    QStringList trace;
};

TEST_F(Pending, ABlockIsOnTheDiskBeforeItsAcknowledgementAndLeavesOnceFiled)
{
    Program run(appDir(), trace);
    run.channel.script['F'] = {ScriptedChannel::block(records(0, 3)), ScriptedChannel::block({})};
    QList<PendingRecords::Block> keptAtG;
    run.channel.onCall = [&] {
        if (trace.isEmpty() || trace.last() != u"F"_s || run.channel.calls.last().command.at(1) != 'G')
            return;
        // What a fresh start would read back at the moment 'G' goes out.
        PendingRecords reader([this] { return logs(); }, {});
        if (reader.hasBlocks())
            keptAtG.append(reader.firstBlock());
    };
    EXPECT_TRUE(run.retriever.GetNewEvents(false));
    ASSERT_EQ(keptAtG.size(), 1); // an empty block has nothing to keep
    EXPECT_EQ(keptAtG[0].reply, ScriptedChannel::block(records(0, 3)).data);
    EXPECT_EQ(keptAtG[0].next, 0);
    EXPECT_EQ(filed(), range(0, 3));
    EXPECT_EQ(pendingSize(), 0) << "emptied once everything is filed";
    EXPECT_TRUE(run.messages.notices.isEmpty());
}

TEST_F(Pending, ABlockThatCannotBeKeptIsNotAcknowledged)
{
    // A plain file where the logs folder should be: nothing can be written.
    QFile blocker(dir.path() + u"/logs"_s);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Program run(appDir(), trace);
    run.channel.script['F'] = {ScriptedChannel::block(records(0, 3))};
    EXPECT_FALSE(run.retriever.GetNewEvents(false));
    EXPECT_EQ(trace.join(u' '), u"F"_s) << "the logger keeps the block";
    ASSERT_FALSE(run.messages.notices.isEmpty());
    EXPECT_EQ(run.messages.notices[0].text, u"Error writing event to file\r\rPENDING.KVR"_s);
    EXPECT_TRUE(run.messages.shown.isEmpty());
}

TEST_F(Pending, EventsWaitForAnUnwritableDayFileAndReachItInOrderOnce)
{
    Program run(appDir(), trace);
    // A folder in the day file's place: its appends fail, the pending file is fine.
    ASSERT_TRUE(QDir().mkpath(logs() + DayFile));
    run.channel.script['F'] = {ScriptedChannel::block(records(0, 4)), ScriptedChannel::block(records(4, 3)),
                               ScriptedChannel::block({})};
    EXPECT_TRUE(run.retriever.GetNewEvents(false));
    EXPECT_EQ(trace.join(u' '), u"F G F G F G"_s) << "collection goes on";
    EXPECT_EQ(run.log.pending().heldCount(), 7);
    EXPECT_EQ(run.list.rowCount(), 7) << "the live list shows them meanwhile";
    // One append was tried: the others queued behind it without a try.
    EXPECT_EQ(run.messages.notices.size(), 1);
    EXPECT_TRUE(run.messages.shown.isEmpty());

    EXPECT_FALSE(run.log.fileHeldEvents()); // still not writable: one more notice
    EXPECT_EQ(run.messages.noticeWindows(), 1);

    ASSERT_TRUE(QDir(logs()).rmdir(DayFile));
    EXPECT_TRUE(run.log.fileHeldEvents());
    EXPECT_EQ(filed(), range(0, 7));
    EXPECT_EQ(pendingSize(), 0);
    EXPECT_EQ(run.list.rowCount(), 7) << "no second row for a filed event";

    // Normal running again: straight to the file, nothing twice.
    run.channel.script['F'] = {ScriptedChannel::block(records(7, 2)), ScriptedChannel::block({})};
    EXPECT_TRUE(run.retriever.GetNewEvents(false));
    EXPECT_TRUE(run.log.fileHeldEvents());
    EXPECT_EQ(filed(), range(0, 9));
}

TEST_F(Pending, WhatAKilledRunLeftIsFiledByTheNextBeforeAnythingNew)
{
    {
        // Killed after 'G' with two records of the block filed, and with two
        // events of an earlier block still waiting for their file.
        PendingRecords left([this] { return logs(); }, {});
        EventStruct waiting;
        waiting.Kind = 4;
        for (int n : {90, 91}) {
            waiting.Time = EventTime + uint32_t(n);
            left.holdEvent(waiting, true);
        }
        ASSERT_TRUE(left.keepBlock(ScriptedChannel::block(records(0, 5)).data, false));
        left.blockProgress(2, 0, false);
        // no finishBlock(): the process is gone
    }
    ASSERT_GT(pendingSize(), 0);
    Program next(appDir(), trace);
    next.channel.script['F'] = {ScriptedChannel::block(records(5, 2)), ScriptedChannel::block({})};
    EXPECT_TRUE(next.log.fileHeldEvents());
    EXPECT_TRUE(next.retriever.GetNewEvents(false));
    EXPECT_EQ(filed(), (QList<int>{90, 91, 2, 3, 4, 5, 6}));
    EXPECT_EQ(next.list.rowCount(), 7) << "the previous run's waiting events are shown when filed";
    EXPECT_EQ(pendingSize(), 0);
}

TEST_F(Pending, AJournalCutShortByACrashKeepsItsCompleteEntries)
{
    {
        PendingRecords left([this] { return logs(); }, {});
        ASSERT_TRUE(left.keepBlock(ScriptedChannel::block(records(0, 3)).data, true));
        left.blockProgress(1, 1, false);
    }
    // A second block whose entry was cut off while it was being written:
    // it was never acknowledged, so it is simply not there.
    QFile journal(logs() + PendingRecords::fileName());
    ASSERT_TRUE(journal.open(QIODevice::Append));
    journal.write(QByteArray("B\x20\x00\x00\x00\x00", 6) + records(3, 1));
    journal.close();

    PendingRecords reader([this] { return logs(); }, {});
    ASSERT_TRUE(reader.hasBlocks());
    const PendingRecords::Block b = reader.firstBlock();
    EXPECT_TRUE(b.late);
    EXPECT_EQ(b.next, 1);
    EXPECT_EQ(b.shift, 1);
    EXPECT_FALSE(b.strayPending);
    EXPECT_TRUE(reader.finishBlock());
    EXPECT_FALSE(reader.hasBlocks());
    // Its 'G' may not have reached the logger: the file keeps it for the
    // repeat check, with nothing left to file.
    PendingRecords again([this] { return logs(); }, {});
    EXPECT_TRUE(again.isEmpty());
    EXPECT_TRUE(again.repeatsUnconfirmed(ScriptedChannel::block(records(0, 3)).data, true));
}

// A journal with two blocks (the first half filed) and two waiting events.
QByteArray sampleJournal(const QString &logsFolder)
{
    PendingRecords left([logsFolder] { return logsFolder; }, {});
    EventStruct waiting;
    waiting.Kind = 4;
    for (int n : {90, 91}) {
        waiting.Time = EventTime + uint32_t(n);
        left.holdEvent(waiting, true);
    }
    EXPECT_TRUE(left.keepBlock(ScriptedChannel::block(records(0, 4)).data, false));
    left.blockProgress(2, 0, false);
    EXPECT_TRUE(left.keepBlock(ScriptedChannel::block(records(4, 2)).data, false));
    QFile f(logsFolder + PendingRecords::fileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(Pending, AJournalCutAtAnyLengthFilesItsWholeEntriesAndNothingElse)
{
    const QByteArray journal = sampleJournal(logs());
    ASSERT_GT(journal.size(), 40);
    const QList<int> all{90, 91, 2, 3, 4, 5};
    for (qsizetype cut = 0; cut <= journal.size(); ++cut) {
        SCOPED_TRACE(cut);
        QDir(logs()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(logs()));
        QFile f(logs() + PendingRecords::fileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(journal.left(cut));
        f.close();
        Program next(appDir(), trace);
        EXPECT_TRUE(next.log.fileHeldEvents());
        next.retriever.logKeptBlocks();
        // What was whole is filed, in order: a cut-off block was never
        // acknowledged; without its progress entry a block starts again.
        const QList<int> fromStart{90, 91, 0, 1, 2, 3, 4, 5};
        const QList<int> got = filed();
        EXPECT_TRUE(got == all.mid(0, got.size()) || got == fromStart.mid(0, got.size()));
        EXPECT_FALSE(QFile::exists(logs() + PendingRecords::asideFileName(1)));
        EXPECT_TRUE(next.messages.notices.isEmpty());
        if (cut == journal.size()) {
            EXPECT_EQ(got, all);
        }
    }
}

TEST_F(Pending, WhatAJournalCannotReadIsKeptAsideWithANoticeAndTheRestIsFiled)
{
    const QByteArray journal = sampleJournal(logs());
    QByteArray noise(300, '\0');
    quint32 seed = 20261216;
    for (char &c : noise) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 24);
    }
    const struct {
        const char *what;
        QByteArray bytes;
        QList<int> filed;
        bool aside;
    } cases[] = {
        {"whole", journal, {90, 91, 2, 3, 4, 5}, false},
        {"empty", {}, {}, false},
        {"damage behind the entries", journal + "Zq\x01\x02", {90, 91, 2, 3, 4, 5}, true},
        {"another version", QByteArray("KVRJ\x02\x00", 6) + journal, {}, true},
        {"a block longer than the logger sends", QByteArray("B\xff\xff\x00\x00\x00", 6) + noise, {}, true},
        {"random bytes", noise, {}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(logs()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(logs()));
        // A day file already there keeps its records.
        QFile day(logs() + DayFile);
        ASSERT_TRUE(day.open(QIODevice::WriteOnly));
        day.write(DayFileRecord::encode({EventTime + 80, 1, 1, 4, u"x"_s, {}, {}}));
        day.close();
        QFile f(logs() + PendingRecords::fileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();

        Program next(appDir(), trace);
        EXPECT_TRUE(next.log.fileHeldEvents());
        next.retriever.logKeptBlocks();
        const QList<int> got = filed();
        ASSERT_FALSE(got.isEmpty());
        EXPECT_EQ(got.first(), 80);
        QFile aside(logs() + PendingRecords::asideFileName(1));
        if (c.filed.isEmpty() && c.bytes == noise) {
            // Whatever the bytes say: no crash, and a copy when they were set aside.
            EXPECT_EQ(next.messages.notices.size(), aside.exists() ? 1 : 0);
            continue;
        }
        EXPECT_EQ(got.mid(1), c.filed);
        EXPECT_EQ(aside.exists(), c.aside);
        if (c.aside) {
            ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
            EXPECT_EQ(aside.readAll(), c.bytes) << "kept whole";
            ASSERT_EQ(next.messages.notices.size(), 1);
            EXPECT_TRUE(next.messages.notices[0].text.endsWith(PendingRecords::asideFileName(1)));
        } else {
            EXPECT_TRUE(next.messages.notices.isEmpty());
        }
        EXPECT_TRUE(next.log.pending().isEmpty());
    }
}

TEST_F(Pending, ASecondJournalKeptAsideNeverReplacesTheFirst)
{
    ASSERT_TRUE(QDir().mkpath(logs()));
    for (const QByteArray &bytes : {QByteArray("first"), QByteArray("second")}) {
        QFile f(logs() + PendingRecords::fileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        Program next(appDir(), trace);
        EXPECT_TRUE(next.log.pending().isEmpty());
    }
    QFile first(logs() + PendingRecords::asideFileName(1));
    QFile second(logs() + PendingRecords::asideFileName(2));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), "first");
    EXPECT_EQ(second.readAll(), "second");
}

TEST_F(Pending, AFolderInTheJournalsPlaceIsMovedAsideAndCollectingGoesOn)
{
    ASSERT_TRUE(QDir().mkpath(logs() + PendingRecords::fileName() + u"/inside"_s));
    Program run(appDir(), trace);
    run.channel.script['F'] = {ScriptedChannel::block(records(0, 3)), ScriptedChannel::block({})};
    EXPECT_TRUE(run.retriever.GetNewEvents(false));
    EXPECT_EQ(filed(), range(0, 3));
    EXPECT_TRUE(QFileInfo(logs() + PendingRecords::asideFileName(1) + u"/inside"_s).isDir());
    ASSERT_EQ(run.messages.notices.size(), 1);
    EXPECT_TRUE(run.messages.notices[0].text.endsWith(PendingRecords::asideFileName(1)));
}

TEST_F(Pending, ABlockHandedOutAgainBecauseItsAcknowledgementMayBeLostIsFiledOnce)
{
    const auto b0 = ScriptedChannel::block(records(0, 3));
    const struct {
        const char *what;
        bool answered; // the first 'G' got its answer
        QList<int> filed;
    } cases[] = {
        {"'G' without an answer: the same block again", false, {0, 1, 2, 3, 4}},
        {"'G' answered: a new block with the same bytes", true, {0, 1, 2, 0, 1, 2, 3, 4}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(logs()).removeRecursively();
        trace.clear();
        Program run(appDir(), trace);
        run.channel.script['F'] = {b0, b0, ScriptedChannel::block(records(3, 2)), ScriptedChannel::block({})};
        run.channel.script['G'] = {{c.answered, {}, false}};
        EXPECT_EQ(run.retriever.GetNewEvents(false), true);
        EXPECT_EQ(trace.join(u' '), u"F G F G F G F G"_s) << "every block is acknowledged";
        EXPECT_EQ(filed(), c.filed);
        EXPECT_TRUE(run.log.pending().isEmpty());
    }
}

TEST_F(Pending, ABlockHandedOutAgainWithNewRecordsBehindFilesOnlyTheNewOnes)
{
    const auto block = [](int first, int count) { return ScriptedChannel::block(records(first, count)); };
    const struct {
        const char *what;
        QList<ScriptedChannel::Reply> blocks;
        QList<bool> answered; // the answers to the first 'G's (then answered)
        QList<int> filed;
    } cases[] = {
        {"'G' without an answer: the block again, grown", {block(0, 3), block(0, 5)}, {false}, range(0, 5)},
        {"'G' answered: a new block that starts with the same bytes",
         {block(0, 3), block(0, 5)},
         {true},
         {0, 1, 2, 0, 1, 2, 3, 4}},
        // The logger still hands out from the first record it was not
        // acknowledged: the grown block is what comes again.
        {"two 'G's without an answer: the block grown twice",
         {block(0, 3), block(0, 5), block(0, 7)},
         {false, false},
         range(0, 7)},
        {"two 'G's without an answer: the grown block again as it was",
         {block(0, 3), block(0, 5), block(0, 5), block(5, 1)},
         {false, false},
         range(0, 6)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(logs()).removeRecursively();
        trace.clear();
        Program run(appDir(), trace);
        run.channel.script['F'] = c.blocks;
        run.channel.script['F'].append(ScriptedChannel::block({}));
        run.channel.script['G'].clear();
        for (bool answered : c.answered)
            run.channel.script['G'].append({answered, {}, false});
        EXPECT_TRUE(run.retriever.GetNewEvents(false));
        EXPECT_EQ(filed(), c.filed);
        EXPECT_TRUE(run.log.pending().isEmpty());
    }
}

TEST_F(Pending, ABlockKeptJustBeforeARestartIsFiledOnceWhenTheLoggerHandsItOutAgain)
{
    const auto b0 = ScriptedChannel::block(records(0, 3));
    {
        // Kept, then the program is gone before its 'G'.
        PendingRecords left([this] { return logs(); }, {});
        ASSERT_TRUE(left.keepBlock(b0.data, false));
    }
    Program next(appDir(), trace);
    next.channel.script['F'] = {b0, ScriptedChannel::block(records(3, 1)), ScriptedChannel::block({})};
    EXPECT_TRUE(next.retriever.GetNewEvents(false));
    EXPECT_EQ(trace.join(u' '), u"F G F G F G"_s);
    EXPECT_EQ(filed(), range(0, 4));
}

} // namespace
