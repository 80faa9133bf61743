// Fetching 10,000 events from the simulated logger at the pace of a real
// 115200 baud line, and where the time of a block goes.
//
// A round of one 100-event block is 1,024 bytes on the wire: the 'F' frame
// (6), its frame reply and acknowledgement (4), the length, 1,000 data bytes
// and the checksum (1,004), the 'G' frame (6) with its reply and
// acknowledgement (4). At 11,520 bytes a second that is 88.9 ms, so the line
// carries at most 1,125 events a second.
//
//   BM_FetchRoad/0/P/1  the whole road as the program runs it: retrieval,
//                   the pending-records file, the decoder with the user and
//                   controller fetches it makes, the data-file saves they
//                   cause, the live list and the day files.
//   BM_FetchRoad/1/P/1  the same without the decoder's fetches and saves:
//                   what the link, retrieval, decoding and logging make of
//                   the line by themselves.
//   BM_FetchRoad/1/P/0  that without the pending-records file.
//   BM_BlockWire/P  one block round at a time through the link's own reads
//                   and writes, split into the waits of the wire.
// P = 1: the simulated logger makes its own pauses (1 ms before a frame
// reply, 2 ms before a block); P = 0: it leaves them out (--no-pauses), so
// what is left besides the bytes is the program's.
#include "../tests/link/SimProcess.h"
#include "../tests/support/FakeMessageService.h"
#include "../tests/support/FakeShell.h"
#include "../tests/support/QuietConnectionView.h"
#include "collection/EventDecoder.h"
#include "collection/EventLog.h"
#include "collection/EventLogFile.h"
#include "collection/EventRetriever.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "controllers/LoggerControllerFetch.h"
#include "controllers/LoggerControllerRecord.h"
#include "events/EventListModel.h"
#include "link/ConnectionView.h"
#include "link/FrameCodec.h"
#include "link/LoggerConnection.h"
#include "link/LoggerLink.h"
#include "link/SerialPortScanner.h"
#include "site/LoggerUserFetch.h"
#include "site/LoggerUserRecord.h"
#include "site/SiteStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace kvr;

namespace {

constexpr int Events = 10000;
constexpr double LineBytesPerSecond = 115200.0 / 10.0;
constexpr double BlockRoundBytes = 1024.0;
constexpr double LineLimitEventsPerSecond = LineBytesPerSecond / BlockRoundBytes * 100.0;

// Times every transaction by command code and counts its bytes on the wire.
class TimedChannel : public LoggerChannel {
public:
    explicit TimedChannel(LoggerChannel &link) : m_link(link) {}
    bool sendLoggerCommand(const QByteArray &command, QByteArray &reply, int count, int firstByteTimeoutMs,
                           bool showBusy, bool *late) override
    {
        QElapsedTimer t;
        t.start();
        const bool ok = m_link.sendLoggerCommand(command, reply, count, firstByteTimeoutMs, showBusy, late);
        const char code = command.at(1);
        nanoseconds[code] += t.nsecsElapsed();
        ++calls[code];
        // Frame, frame reply, acknowledgement, the reply.
        wireBytes += command.size() + 4 + 3 + 1 + (ok ? reply.size() : 0);
        if (ok && code == 'F')
            records += FrameCodec::blockLength(reply) / 10;
        return ok;
    }
    bool sendLoggerCommandMeanwhile(const QByteArray &command, QByteArray &reply, int count,
                                    int firstByteTimeoutMs, bool *late,
                                    const std::function<void()> &meanwhile) override
    {
        QElapsedTimer t;
        t.start();
        qint64 workNs = 0;
        const bool ok =
            m_link.sendLoggerCommandMeanwhile(command, reply, count, firstByteTimeoutMs, late, [&] {
                QElapsedTimer w;
                w.start();
                meanwhile();
                workNs = w.nsecsElapsed();
            });
        const char code = command.at(1);
        // The overlapped work is the caller's; what is left is the wait.
        nanoseconds[code] += t.nsecsElapsed() - workNs;
        overlappedNs += workNs;
        ++calls[code];
        wireBytes += command.size() + 4 + 3 + 1 + (ok ? reply.size() : 0);
        if (ok && code == 'F')
            records += FrameCodec::blockLength(reply) / 10;
        return ok;
    }
    bool sendFrame(const QByteArray &command) override { return m_link.sendFrame(command); }

    std::map<char, qint64> nanoseconds;
    std::map<char, int> calls;
    qint64 overlappedNs = 0; // the caller's work done while the logger answered
    qint64 wireBytes = 0;
    int records = 0;

private:
    LoggerChannel &m_link;
};

class Sync : public SiteSync {
public:
    Sync(LoggerChannel &channel, MainShell &shell, MessageService &messages, SiteData &site, SiteStore &store,
         bool enabled)
        : m_users(channel, shell, messages, site), m_controllers(channel, site), m_store(store),
          m_enabled(enabled)
    {
    }
    void fetchLoggerUser(int slot, bool takeName, bool takeCode) override
    {
        if (m_enabled)
            m_users.FetchLoggerUser(slot, takeName, takeCode);
    }
    bool fetchLoggerController(int slot) override
    {
        return m_enabled && m_controllers.FetchLoggerController(slot);
    }
    void saveSiteData() override
    {
        if (!m_enabled)
            return;
        QElapsedTimer t;
        t.start();
        m_store.SaveSiteData();
        saveNs += t.nsecsElapsed();
        ++saves;
    }
    qint64 saveNs = 0;
    int saves = 0;

private:
    LoggerUserFetch m_users;
    LoggerControllerFetch m_controllers;
    SiteStore &m_store;
    bool m_enabled;
};

// The paced simulator with 10,000 stored events and the program's link,
// online, on it.
struct Road {
    test::SimProcess sim;
    QTemporaryDir appDir;
    AppState state;
    std::unique_ptr<SiteData> site = std::make_unique<SiteData>();
    test::FakeMessageService messages;
    test::FakeShell shell;
    SystemClock clock;
    LoggerLink link{state, shell, clock};
    SerialPortScanner scanner{[this] { return QStringList{sim.linkPath()}; }};
    test::QuietConnectionView view;
    std::unique_ptr<LoggerConnection> connection;

    bool start(benchmark::State &st, bool pauses)
    {
        // Line-paced; preloaded events only, no traffic meanwhile.
        QStringList options{QStringLiteral("--op-scale"), QStringLiteral("0"),
                            QStringLiteral("--preload"),  QString::number(Events),
                            QStringLiteral("--seed"),     QStringLiteral("5")};
        if (!pauses)
            options << QStringLiteral("--no-pauses");
        if (!sim.start(options)) {
            st.SkipWithError(qPrintable(sim.error()));
            return false;
        }
        state.AppDir = appDir.path() + QLatin1Char('/');
        connection = std::make_unique<LoggerConnection>(state, link, scanner, view, messages, shell);
        connection->refreshPortList();
        connection->openLoggerPort(SerialPortScanner::FirstExtraNumber, true, false);
        if (!state.Online) {
            st.SkipWithError("the logger does not answer");
            return false;
        }
        return true;
    }

    // What "Get from KVR1" of users and settings would have given the
    // program beforehand: the logger's users and controllers.
    bool takeSiteFromLogger()
    {
        QByteArray users, controllers;
        if (!link.sendLoggerCommand(QByteArray("\x01\x42", 2), users, 39202, 200, false) ||
            !link.sendLoggerCommand(QByteArray("\x01\x4B", 2), controllers, 914, 200, false))
            return false;
        for (int u = 0; u < UserCount; ++u)
            site->Users[size_t(u)] = LoggerUserRecord::decode(QByteArrayView(users).sliced(u * 49, 49));
        for (int c = 0; c < ControllerCount; ++c)
            site->Controllers[size_t(c)] =
                LoggerControllerRecord::decode(QByteArrayView(controllers).sliced(c * 114, 114));
        return true;
    }
};

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

void BM_FetchRoad(benchmark::State &st)
{
    const bool decoderFetches = st.range(0) == 0;
    const bool pauses = st.range(1) == 1;
    const bool journal = st.range(2) == 1;
    for (auto _ : st) {
        st.PauseTiming();
        Road road;
        if (!road.start(st, pauses))
            return;
        if (!road.takeSiteFromLogger()) {
            st.SkipWithError("no users or controllers from the logger");
            return;
        }
        EventListModel live(road.state);
        live.setRowLimit(200);
        EventLogFile file(road.state, road.messages, road.clock);
        EventLog log(road.state, road.clock, live, file);
        SiteStore store(*road.site, road.state, road.messages);
        TimedChannel channel(road.link);
        Sync sync(channel, road.shell, road.messages, *road.site, store, decoderFetches);
        EventDecoder decoder(*road.site, sync);
        qint64 logNs = 0;
        int logged = 0;
        EventRetriever retriever(channel, road.shell, decoder, [&](const EventStruct &e) {
            // The live list, the day file (or the pending file behind a failed append).
            QElapsedTimer t;
            t.start();
            log.LogEvent(e);
            logNs += t.nsecsElapsed();
            ++logged;
        });
        if (journal)
            retriever.setPending(&log.pending());
        st.ResumeTiming();

        QElapsedTimer total;
        total.start();
        const bool ok = retriever.GetNewEvents(false);
        const qint64 totalNs = total.nsecsElapsed();

        st.PauseTiming();
        if (!ok || !road.messages.shown.isEmpty())
            st.SkipWithError("the fetch failed");
        qint64 channelNs = 0;
        for (const auto &[code, ns] : channel.nanoseconds)
            channelNs += ns;
        const double seconds = double(totalNs) / 1e9;
        const double blocks = channel.calls['F'];
        const double perSecond = channel.records / seconds;
        st.counters["records"] = channel.records;
        st.counters["logged"] = logged;
        st.counters["events_per_s"] = perSecond;
        st.counters["of_line_limit"] = perSecond / LineLimitEventsPerSecond;
        // Everything the road put on the wire (fetches included) against its time.
        st.counters["line_busy"] = double(channel.wireBytes) / LineBytesPerSecond / seconds;
        st.counters["F_ms_block"] = ms(channel.nanoseconds['F']) / blocks;
        st.counters["G_ms_block"] = ms(channel.nanoseconds['G']) / blocks;
        st.counters["A_J_ms_block"] = (ms(channel.nanoseconds['A']) + ms(channel.nanoseconds['J'])) / blocks;
        st.counters["A_J_calls"] = channel.calls['A'] + channel.calls['J'];
        st.counters["save_ms_block"] = ms(sync.saveNs) / blocks;
        st.counters["saves"] = sync.saves;
        st.counters["log_ms_block"] = ms(logNs) / blocks;
        st.counters["log_overlapped_ms_block"] = ms(channel.overlappedNs) / blocks;
        // What is not overlapped with the logger's answer: the decoder,
        // keeping each block in the pending file (pushed to the disk), the
        // last block's logging and the loop around them.
        st.counters["rest_ms_block"] = ms(totalNs - channelNs - channel.overlappedNs - sync.saveNs) / blocks;
        st.ResumeTiming();
    }
}
BENCHMARK(BM_FetchRoad)
    ->Args({0, 1, 1})
    ->Args({1, 1, 1})
    ->Args({1, 0, 1})
    ->Args({1, 0, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_BlockWire(benchmark::State &st)
{
    for (auto _ : st) {
        st.PauseTiming();
        Road road;
        if (!road.start(st, st.range(0) == 1))
            return;
        st.ResumeTiming();

        const QByteArray fetch = FrameCodec::buildFrame(QByteArray("\x01\x46", 2));
        qint64 frameReplyNs = 0, ackNs = 0, firstByteNs = 0, dataNs = 0, ackBlockNs = 0, dataBytes = 0;
        int blocks = 0, records = 0;
        QElapsedTimer round;
        round.start();
        for (;;) {
            LoggerLink &link = road.link;
            char head[4] = {};
            QByteArray data(FrameCodec::BlockBufferSize, '\0');
            link.drainInput();
            QElapsedTimer t;
            t.start();
            link.writeToLogger(fetch.constData(), int(fetch.size()));
            const bool replied = link.readFromLogger(head, 3, 200) == 3;
            frameReplyNs += t.nsecsElapsed();
            t.restart();
            const bool acknowledged = replied && link.readFromLogger(head + 3, 1, 100) == 1;
            ackNs += t.nsecsElapsed();
            t.restart();
            if (!acknowledged || link.readFromLogger(data.data(), 1, 200) != 1) {
                st.SkipWithError("no block");
                return;
            }
            firstByteNs += t.nsecsElapsed();
            t.restart();
            const int rest = link.readFromLogger(data.data() + 1, 1, 200);
            const int length = uint8_t(data[0]) << 8 | uint8_t(data[1]);
            const int got = rest == 1 ? link.readFromLogger(data.data() + 2, length + 2, 200) : -1;
            dataNs += t.nsecsElapsed();
            if (got != length + 2) {
                st.SkipWithError("short block");
                return;
            }
            dataBytes += length + 3; // the second length byte, the data, the checksum
            t.restart();
            QByteArray none;
            link.sendLoggerCommand(QByteArray("\x01\x47", 2), none, 0, 200, false);
            ackBlockNs += t.nsecsElapsed();
            if (length == 0)
                break;
            ++blocks;
            records += length / 10;
        }
        const double seconds = double(round.nsecsElapsed()) / 1e9;

        st.PauseTiming();
        const double n = blocks + 1;
        st.counters["blocks"] = blocks;
        st.counters["events_per_s"] = records / seconds;
        st.counters["of_line_limit"] = records / seconds / LineLimitEventsPerSecond;
        st.counters["frame_reply_ms"] = ms(frameReplyNs) / n;
        st.counters["ack_ms"] = ms(ackNs) / n;
        st.counters["first_byte_ms"] = ms(firstByteNs) / n;
        st.counters["data_ms"] = ms(dataNs) / n;
        st.counters["data_line_ms"] = double(dataBytes) / LineBytesPerSecond * 1000.0 / n;
        st.counters["G_ms"] = ms(ackBlockNs) / n;
        st.ResumeTiming();
    }
}
BENCHMARK(BM_BlockWire)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The serial port and the simulator's process need an event dispatcher.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
