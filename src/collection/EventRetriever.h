#pragma once
#include "collection/PendingRecords.h"
#include "events/EventStruct.h"

#include <QByteArray>
#include <QList>

#include <functional>

namespace kvr {

class EventDecoder;
class LoggerChannel;
class MainShell;

// Collects the events waiting in the logger: block by block with 'F', each
// block acknowledged with 'G' before its records are decoded and logged.
// With a pending-records file the block is kept there before 'G', and its
// records leave it as they are logged.
class EventRetriever {
public:
    using LogEventFn = std::function<void(const EventStruct &)>;

    EventRetriever(LoggerChannel &channel, MainShell &shell, EventDecoder &decoder, LogEventFn logEvent);

    // Where received blocks are kept until their records are logged.
    void setPending(PendingRecords *pending) { m_pending = pending; }
    // Keeps the bytes of records no event could be made of, before their
    // block leaves the pending-records file (see UnplacedRecords).
    void setUnplacedKeeper(std::function<bool(const QByteArray &)> keep) { m_keepUnplaced = std::move(keep); }
    // Decodes and logs what is left of kept blocks (a previous run's, or
    // this run's cut short), oldest first, up to one that cannot be
    // finished. GetNewEvents does it before it fetches anything new.
    void logKeptBlocks();

    // quiet: one block and no busy display (the first fetch after coming
    // online). Otherwise blocks follow until the logger sends an empty one or
    // a transaction fails. True when every block transaction succeeded.
    bool GetNewEvents(bool quiet);
    // Ends the retrieval under way after the block in hand is acknowledged
    // and filed, so the line can be handed over; the next retrieval runs
    // whole again.
    void stopAfterBlock() { m_stopAfterBlock = true; }

    // The logger's receive buffer for one block holds at most this many
    // data bytes.
    static constexpr int MaxBlockData = 1007;
    static constexpr int RecordSize = 10;
    static constexpr int BlockTimeoutMs = 200;
    // At most this many copies of a block that came with a stray byte are
    // fetched; then the last one is realigned on the byte as it is, so a
    // logger that always sends one cannot hold collection up.
    static constexpr int MaxBlockCopies = 3;

private:
    struct DecodedEvent {
        EventStruct event;
        int next = 0; // the block's progress once this event is logged
        int shift = 0;
        bool strayPending = false;
    };
    struct Decoded {
        bool block = false; // false: nothing decoded
        QList<DecodedEvent> events;
        QByteArray unplaced; // the bytes of records no event could be made of
    };
    // Decodes a block's records from where it stands (the decoder may fetch
    // and save as it goes); logDecoded logs them and moves the kept block on.
    Decoded decodeBlock(const PendingRecords::Block &block);
    // The block in reply came right only with a stray byte in it (late):
    // fetch it again before it is acknowledged, and leave in reply the first
    // clean copy or the one reading all late copies agree on (late then
    // false); otherwise the last late copy. False when a fetch failed.
    [[nodiscard]] bool fetchAgainWhileLate(QByteArray &reply, bool &late);
    // Logs again the records of a kept block that a power cut took from
    // their day file.
    void refileLost(const PendingRecords::Block &block);
    // 'G' for the block just received.
    void acknowledge();
    // True when `reply` is the block kept last handed out again: it is
    // acknowledged and not filed a second time.
    bool acknowledgeRepeat(const QByteArray &reply, bool late);
    // True when `reply` began with the block kept last, whose 'G' may not
    // have arrived, and new records behind it: `reply` becomes the block of
    // the new records alone, which are kept, filed and acknowledged.
    [[nodiscard]] bool dropRepeatedRecords(QByteArray &reply, bool late);
    // False when the block could not be finished (its day files would not
    // reach the disk): it stays kept.
    bool logDecoded(const Decoded &decoded);
    // Record `index` - 1 held the stray byte (its eleven bytes at `window`):
    // rebuild it when it failed, or decoded at its place to a time far from
    // its neighbours'.
    void rebuildStraddled(Decoded &decoded, bool decodedAtPlace, const uint8_t *window, int index,
                          uint32_t nextTime);

    LoggerChannel &m_channel;
    PendingRecords *m_pending = nullptr;
    std::function<bool(const QByteArray &)> m_keepUnplaced;
    bool m_stopAfterBlock = false;
    MainShell &m_shell;
    EventDecoder &m_decoder;
    LogEventFn m_logEvent;
};

} // namespace kvr
