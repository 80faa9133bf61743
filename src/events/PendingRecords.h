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
//   'C'                                        the oldest block is done
//   'E' record (a day-file record)             an event waiting for its file
//   'X'                                        the oldest waiting event is filed
// Whenever nothing is left the file is emptied, so in normal running it
// holds at most the block being decoded. A crash leaves it as it was; the
// next start reads it back and files what is left before it fetches more.
class PendingRecords {
public:
    struct Block {
        QByteArray reply; // length, data (one byte more when late), checksum
        bool late = false;
        int next = 0;     // records done
        int shift = 0;    // 1 once the stray byte was found in front of a record
        bool strayPending = false;
    };
    struct Held {
        EventStruct event;
        bool shown = false; // already in the live list
    };

    // folder: the logs folder with a trailing separator, asked for at the
    // first use (the program's folder is known only by then). writeFailed
    // is told the file's name when a write fails.
    PendingRecords(std::function<QString()> folder, std::function<void(const QString &)> writeFailed,
                   FileOps &ops = FileOps::system());
    ~PendingRecords();

    PendingRecords(const PendingRecords &) = delete;
    PendingRecords &operator=(const PendingRecords &) = delete;

    static QString fileName() { return QStringLiteral("PENDING.KVR"); }
    QString path() const;

    // Keeps a received block, on the disk, before it is acknowledged. False
    // when it could not be written: then it must not be acknowledged.
    [[nodiscard]] bool keepBlock(const QByteArray &reply, bool late);
    // The oldest block's progress; finishBlock() when all its records are done.
    void blockProgress(int next, int shift, bool strayPending);
    void finishBlock();
    bool hasBlocks();
    Block firstBlock();

    // An event whose append failed, or that must wait behind one that did.
    void holdEvent(const EventStruct &event, bool shown);
    // The oldest held event has reached its file.
    void heldEventFiled();
    bool hasHeldEvents();
    Held firstHeldEvent();
    int heldCount();

    bool isEmpty();

private:
    void load();
    // Every change is written before it is made in memory: a journal that
    // has to be rewritten (opened anew after a failed write) is rewritten
    // from memory, and the entry then follows it.
    bool write(const QByteArray &entry, bool sync);
    void emptyWhenDone();

    std::function<QString()> m_folder;
    std::function<void(const QString &)> m_writeFailed;
    FileOps &m_ops;
    bool m_open = false; // rewritten in this run
    bool m_loaded = false;
    QList<Block> m_blocks;
    QList<Held> m_held;
};

} // namespace kvr
