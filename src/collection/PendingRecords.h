#pragma once
#include "common/FileOps.h"
#include "events/EventStruct.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace kvr {

// What the logger has handed over and we have acknowledged, but what is not
// yet in its day file. Once 'G' has gone the logger forgets a block, so the
// block is written here (and pushed to the disk) before the acknowledgement;
// its records leave only once they are filed. Events whose append failed
// wait here too, in their order, until their file can be written again.
//
// The file, "PENDING.KVR" in the logs folder, is a journal of entries, each
// a tag byte and its fields (numbers least significant byte first):
//   'B' size (4) late (1) reply (size bytes)   a block as 'F' returned it
//   'D' next (2) shift (1) stray (1)           progress in the oldest block
//   'P' next (2) shift (1) stray (1) end (4) length (1) name
//                                              the same, with the day file the
//                                              record went to and its size then
//   'H' next (2) shift (1) stray (1) record    the same for a record that waits
//                                              here (an 'E' and a 'D' in one)
//   'C'                                        the oldest block is done
//   'E' record (a day-file record)             an event waiting for its file
//   'X'                                        the oldest waiting event is filed
//   'Y' index (4)                              the waiting event at index is
//                                              filed (its day file's older
//                                              ones still wait)
//   'U' size (4) late (1) reply (size bytes)   the block kept last as the
//                                              logger handed it out, when
//                                              only its new records were kept
//   'A'                                        the last block's 'G' was
//                                              answered
//   'R' next (2) end (4) length (1) name       the oldest block's record
//                                              `next` filed again (a power
//                                              cut took it from its day
//                                              file), and where it went; no
//                                              name: it waits here
// The block kept last is what the logger hands out again when its 'G' did
// not arrive: until an 'A' follows it, it stays in the file (done or not),
// so that a restart still knows it.
// Whenever nothing is left the file is emptied, so in normal running it
// holds at most the block being decoded. A crash leaves it as it was; the
// next start reads it back and files what is left before it fetches more.
//
// A power cut keeps only what was pushed to the disk: a block's entry is
// before its 'G'; the day files a block was filed to are before its 'C'
// entry, which is pushed too before the journal is emptied. The file is
// never rewritten in place: a new one is written beside it, pushed to the
// disk and renamed over it. What cannot be read at start is copied aside
// (PENDING.BAD, then PENDING2.BAD, ...) with a notice, never dropped.
class PendingRecords {
public:
    // Where a block stood once a record was logged, and where that record
    // went: the day file and its size after the record (none when the
    // record waits in the journal itself).
    struct Progress {
        int next = 0;
        int shift = 0;
        bool strayPending = false;
        QString file;
        qint64 end = -1;
        bool again = false; // filed again ('R'): where it went, not progress
    };
    struct Block {
        QByteArray reply; // length, data (one byte more when late), checksum
        bool late = false;
        int next = 0;  // records done
        int shift = 0; // 1 once the stray byte was found in front of a record
        bool strayPending = false;
        // Where its records went, oldest first: kept whole when the journal
        // is rebuilt, so that a later start still finds what a power cut took.
        QList<Progress> progress;
        // Records (by their `next`) logged to a day file that no longer holds
        // them (a power cut kept the journal's entry, not the record).
        QList<int> lost;
    };
    struct Held {
        EventStruct event;
        bool shown = false;    // already in the live list
        bool appended = false; // in its file, waiting for the file's sync
        QString file;          // its day file (setFileOf)
    };

    // What a journal's bytes say, as far as they can be read.
    struct Journal {
        QList<Block> blocks;
        QList<Held> held;
        QByteArray lastBlock; // the block kept last as handed out, done or not
        bool lastLate = false;
        bool answered = false;  // its 'G' was answered
        qsizetype readable = 0; // leading bytes of whole entries
        bool damaged = false;   // what follows them is not a cut-off entry
    };
    static Journal readJournal(const QByteArray &bytes);

    // folder: the logs folder with a trailing separator, asked for at the
    // first use (the program's folder is known only by then). writeFailed
    // is told the file's name when a write fails.
    PendingRecords(std::function<QString()> folder, std::function<void(const QString &)> writeFailed,
                   FileOps &ops = FileOps::system());
    // Told the name of the file that keeps what could not be read.
    void setKeptAside(std::function<void(const QString &)> keptAside) { m_keptAside = std::move(keptAside); }
    // Names the day file of a held event: events wait only behind those of
    // their own file.
    void setFileOf(std::function<QString(const EventStruct &)> fileOf) { m_fileOf = std::move(fileOf); }
    // Pushes the day files to the disk before the journal forgets what was
    // filed to them.
    void setSyncFiled(std::function<bool()> syncFiled) { m_syncFiled = std::move(syncFiled); }
    ~PendingRecords();

    PendingRecords(const PendingRecords &) = delete;
    PendingRecords &operator=(const PendingRecords &) = delete;

    static QString fileName() { return QStringLiteral("PENDING.KVR"); }
    // The n-th file kept aside (1: PENDING.BAD, 2: PENDING2.BAD, ...).
    static QString asideFileName(int n);
    QString path() const;

    // Keeps a received block, on the disk, before it is acknowledged. False
    // when it could not be written, or while the oldest block waits for its
    // day files to reach the disk: then it must not be acknowledged.
    // handedOut: the block as the logger handed it out, when reply keeps only
    // its new records; should this 'G' be lost, the logger hands out that
    // whole block again, so the repeat checks look for it.
    [[nodiscard]] bool keepBlock(const QByteArray &reply, bool late, const QByteArray &handedOut = {});
    // A block's record is being logged: an event held meanwhile is written
    // with the block's progress entry, in one write, so that no start finds
    // the one without the other (and files the record twice).
    void beginRecord() { m_deferHold = true; }
    // Where the record logged last went (no name: it waits in the journal);
    // the next blockProgress() notes it.
    void noteFiled(const QString &file, qint64 end);
    // The oldest block's progress; finishBlock() when all its records are done.
    void blockProgress(int next, int shift, bool strayPending);
    // False when the day files could not be pushed to the disk: the block
    // stays, and no new one is kept until a later call succeeds.
    [[nodiscard]] bool finishBlock();
    bool hasBlocks();
    Block firstBlock();
    // The oldest block's lost record `next` has been logged again (noteFiled
    // says where it went).
    void refiled(int next);
    // Whether lost records of the oldest block wait to be filed again, or
    // those filed again to be pushed to the disk. Nothing else goes into
    // the day files meanwhile: it could take a lost record's place and hide
    // the loss from a start after a second power cut.
    bool refilePending();
    // Pushes the records filed again and the journal to the disk; false
    // when that failed (tried again at the next call).
    [[nodiscard]] bool pushRefiled();
    // Whether `reply` is byte for byte the block kept last while its 'G' may
    // not have reached the logger (its answer did not come, or a restart
    // came between): the logger hands that block out again.
    bool repeatsUnconfirmed(const QByteArray &reply, bool late);
    // How many data bytes at the start of `reply` are the whole block kept
    // last while its 'G' may not have reached the logger: the logger handed
    // it out again with new records behind it. 0 when it does not start so.
    int repeatedLength(const QByteArray &reply, bool late);
    // The logger answered the last 'G': what it hands out next is new. Noted
    // in the journal, so that a restart knows it too.
    void acknowledged();

    // An event whose append failed, or that must wait behind one that did.
    void holdEvent(const EventStruct &event, bool shown);
    // The held event at `index` has reached its file. False when the file
    // could not be pushed to the disk: the event stays, marked as appended,
    // so the next try pushes it again without a second copy.
    [[nodiscard]] bool heldEventFiled(int index = 0);
    bool hasHeldEvents();
    // Whether events of this day file wait (a new one must wait behind them).
    bool holdsFor(const QString &file);
    Held firstHeldEvent() { return heldEvent(0); }
    Held heldEvent(int index);
    int heldCount();

    bool isEmpty();

private:
    void load();
    // Finds the records of a kept block whose day file no longer holds
    // them: a power cut may have kept the progress entry but not the record.
    void findLost(Block &block);
    // Keeps the journal that cannot be read whole aside (a copy of its
    // bytes, or the file itself moved when it cannot be read at all); false
    // when that failed.
    bool keepAside(const QByteArray &bytes, bool readable);
    // Every change is written before it is made in memory: a journal that
    // has to be rewritten (after a failed write, or a cut-off entry at its
    // end) is rewritten from memory, and the entry then follows it; or
    // `rebuilt` instead, for an entry part of which memory holds already.
    bool write(const QByteArray &entry, bool sync, const QByteArray *rebuilt = nullptr);
    bool rewrite();
    bool sync();
    void failed();
    void emptyWhenDone();

    std::function<QString()> m_folder;
    std::function<void(const QString &)> m_writeFailed;
    std::function<void(const QString &)> m_keptAside;
    std::function<bool()> m_syncFiled;
    std::function<QString(const EventStruct &)> m_fileOf;
    FileOps &m_ops;
    bool m_loaded = false;
    bool m_rewrite = false;        // the file is not what memory holds
    bool m_finishPending = false;  // the oldest block's day files failed to sync
    bool m_refileUnsynced = false; // records filed again, not yet pushed
    bool m_folderUnsynced = false;
    QList<Block> m_blocks;
    QList<Held> m_held;
    bool m_deferHold = false;
    QList<QByteArray> m_deferred; // held records waiting for their progress entry
    QString m_filedTo;            // noteFiled()
    qint64 m_filedEnd = -1;
    QByteArray m_unconfirmed; // the block kept last, while its 'G' may be lost
    bool m_unconfirmedLate = false;
    bool m_answerNoted = true; // the file needs no 'A' after its last block entry
};

} // namespace kvr
