// The road of an event from the logger to the log files, with the program's
// own pieces against the simulated logger: the serial link and connection,
// retrieval in acknowledged blocks, the decoder with its user and controller
// fetches, the live list and the daily log files.
#include "../../link/SimProcess.h"
#include "FakeMessageService.h"
#include "FakeShell.h"
#include "QuietConnectionView.h"
#include "collection/EventDecoder.h"
#include "collection/EventLog.h"
#include "collection/EventLogFile.h"
#include "collection/EventRetriever.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "controllers/LoggerControllerFetch.h"
#include "events/DayFileRecord.h"
#include "events/EventListModel.h"
#include "link/ConnectionView.h"
#include "link/LoggerChannel.h"
#include "link/LoggerConnection.h"
#include "link/LoggerLink.h"
#include "link/SerialPortScanner.h"
#include "site/LoggerUserFetch.h"
#include "site/SiteDataFile.h"
#include "site/SiteStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <set>

using namespace kvr;
using namespace kvr::test;

namespace {

constexpr int Preloaded = 3000;

// The decoder's fetches and save, as the main window gives them.
class Sync : public SiteSync {
public:
    Sync(LoggerChannel &channel, MainShell &shell, MessageService &messages, SiteData &site,
         std::function<void()> save)
        : m_users(channel, shell, messages, site), m_controllers(channel, site), m_save(std::move(save))
    {
    }
    void fetchLoggerUser(int slot, bool takeName, bool takeCode) override
    {
        m_users.FetchLoggerUser(slot, takeName, takeCode);
    }
    bool fetchLoggerController(int slot) override { return m_controllers.FetchLoggerController(slot); }
    void saveSiteData() override { m_save(); }

private:
    LoggerUserFetch m_users;
    LoggerControllerFetch m_controllers;
    std::function<void()> m_save;
};

// Passes everything on to the link and keeps the answers to the decoder's
// fetches ('A' and 'J'), so a second decoder can be given the very same.
class TranscriptChannel : public LoggerChannel {
public:
    // The result is kept with the bytes, so a fetch that failed fails again in the replay. Answers
    // queue up per command, because the same fetch can be sent more than once and be answered
    // differently.
    struct Answer {
        QByteArray reply;
        bool ok = false;
    };
    using Transcript = std::map<QByteArray, std::deque<Answer>>;

    explicit TranscriptChannel(LoggerChannel &link) : m_link(link) {}
    bool sendLoggerCommand(const QByteArray &command, QByteArray &reply, int count, int firstByteTimeoutMs,
                           bool showBusy, bool *late) override
    {
        // The link has to answer first: reply is filled by this call, and a copy taken earlier
        // would miss it.
        const bool ok = m_link.sendLoggerCommand(command, reply, count, firstByteTimeoutMs, showBusy, late);
        // The letter stands second, behind the length byte, hence the size check. Other commands
        // are not kept, as the second decoder gets its records from the simulator's own account.
        if (command.size() > 1 && (command[1] == 'A' || command[1] == 'J'))
            transcript[command].push_back({reply, ok});
        return ok;
    }
    bool sendFrame(const QByteArray &command) override { return m_link.sendFrame(command); }

    Transcript transcript;

private:
    LoggerChannel &m_link;
};

// Answers the fetches from a transcript, in their order.
class ReplayChannel : public LoggerChannel {
public:
    explicit ReplayChannel(TranscriptChannel::Transcript transcript) : m_transcript(std::move(transcript)) {}
    bool sendLoggerCommand(const QByteArray &command, QByteArray &reply, int, int, bool, bool *) override
    {
        // A command that was not recorded, or is asked once too often, is counted and fails
        // without touching reply. Together with allUsed this shows that the second decoder made
        // the same fetches as the first, no more and no fewer.
        auto it = m_transcript.find(command);
        if (it == m_transcript.end() || it->second.empty()) {
            ++unexpected;
            return false;
        }
        reply = it->second.front().reply;
        const bool ok = it->second.front().ok;
        it->second.pop_front();
        return ok;
    }
    bool sendFrame(const QByteArray &) override { return false; }
    bool allUsed() const
    {
        return std::all_of(m_transcript.begin(), m_transcript.end(),
                           [](const auto &e) { return e.second.empty(); });
    }
    int unexpected = 0;

private:
    TranscriptChannel::Transcript m_transcript;
};

// Compared as text so that a failed check prints both events readably. The three texts go into one
// arg call, which fills them in together; given singly, a text holding %6 would have the next one
// put into it.
std::string describe(const EventStruct &e)
{
    return QStringLiteral("%1 c%2 d%3 k%4 [%5] [%6] [%7]")
        .arg(e.Time, 8, 16, QLatin1Char('0'))
        .arg(e.Controller)
        .arg(e.Door)
        .arg(e.Kind)
        .arg(e.EventText, e.ActionText, e.DoorText)
        .toStdString();
}

// A file that cannot be opened gives an empty list, and reading stops at the first record that
// read refuses; the caller's comparison of sizes shows either.
QList<EventStruct> readLogFile(const QString &path)
{
    QList<EventStruct> records;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return records;
    EventStruct e;
    while (DayFileRecord::read(file, e))
        records.append(e);
    return records;
}

} // namespace

// The same raw records are decoded twice: by the program on their way to the log, and by a second
// decoder fed from the simulator's list and the recorded answers. Both results must agree file by
// file and record by record, and for the newest rows in the live list too.
TEST(EndToEnd, EveryDeliveredEventReachesItsDayFileInOrderWithTheDecodedTexts)
{
    // Declared first and so destroyed last, after the link that talks to it.
    SimProcess sim;
    ASSERT_TRUE(sim.start({QStringLiteral("--no-pace"), QStringLiteral("--op-scale"), QStringLiteral("0"),
                           QStringLiteral("--preload"), QString::number(Preloaded), QStringLiteral("--seed"),
                           QStringLiteral("11")}))
        << qPrintable(sim.error());

    QTemporaryDir appDir;
    AppState state;
    state.AppDir = appDir.path() + QLatin1Char('/');
    auto site = std::make_unique<SiteData>();
    SiteDataFile::setDefaults(*site); // as on a first start
    FakeMessageService messages;
    FakeShell shell;
    SystemClock clock;
    EventListModel live(state);
    live.setRowLimit(200);
    EventLogFile logFile(state, messages, clock);
    EventLog log(state, clock, live, logFile);
    SiteStore store(*site, state, messages);

    LoggerLink link(state, shell, clock);
    // The simulator's path is the one extra port on offer, so it is opened below under
    // FirstExtraNumber.
    SerialPortScanner scanner([&] { return QStringList{sim.linkPath()}; });
    // The program's own Online event enters the log here, before retrieval, and is looked for in
    // the software file at the end.
    test::QuietConnectionView view([&log](bool online, const QString &series) {
        log.LogSoftwareEvent(EventLog::connectionEvent(online, series));
    });
    LoggerConnection connection(state, link, scanner, view, messages, shell);
    ASSERT_TRUE(connection.refreshPortList());
    connection.openLoggerPort(SerialPortScanner::FirstExtraNumber, true, true);
    ASSERT_TRUE(state.Online);

    // The site as retrieval finds it, for the second decoder.
    const auto siteBefore = std::make_unique<SiteData>(*site);
    // The copy above has to come before the first decode, because the decoder and its fetches work
    // on *site itself. Retrieval and fetches both go through this channel.
    TranscriptChannel channel(link);
    Sync sync(channel, shell, messages, *site, [&] { store.SaveSiteData(); });
    EventDecoder decoder(*site, sync);
    EventRetriever retriever(channel, shell, decoder, [&](const EventStruct &e) { log.LogEvent(e); });

    ASSERT_TRUE(retriever.GetNewEvents(false));
    EXPECT_TRUE(messages.shown.isEmpty()) << qPrintable(messages.shown.value(0).text);
    EXPECT_EQ(shell.busyDepth, 0);

    // What the logger handed out, by its own account.
    std::vector<QByteArray> delivered;
    std::set<int> groups;
    for (const SimProcess::StoredEvent &stored : sim.storedEvents()) {
        if (!stored.delivered)
            continue;
        delivered.push_back(stored.raw);
        // The group is the high half of the first byte. The cast comes first, as a signed char
        // would turn 0xF0 into -1 after the shift instead of 15.
        groups.insert(uint8_t(stored.raw[0]) >> 4);
    }
    ASSERT_GT(delivered.size(), size_t(Preloaded)) << "the preload and the power-up";
    EXPECT_EQ(groups, (std::set<int>{0x0, 0x1, 0x2, 0x3, 0x4, 0x7, 0xF})) << "every group the decoder knows";

    // Their texts from a second decoder over the same site, given the same
    // answers to its fetches.
    const auto siteAfter = std::make_unique<SiteData>(*siteBefore);
    ReplayChannel replay(channel.transcript);
    // The save does nothing, so the copy used for comparison is not written out.
    Sync replaySync(replay, shell, messages, *siteAfter, [] {});
    EventDecoder expectedDecoder(*siteAfter, replaySync);
    QList<EventStruct> expected;
    std::map<QString, QList<EventStruct>> expectedFiles;
    for (const QByteArray &raw : delivered) {
        EventStruct e;
        // A record the decoder refuses yields no event and is left out of the expected files as
        // well.
        if (!expectedDecoder.DecodeEvent(reinterpret_cast<const uint8_t *>(raw.constData()), e))
            continue;
        expected.append(e);
        expectedFiles[logFile.fileNameFor(e)].append(e);
    }
    EXPECT_EQ(replay.unexpected, 0);
    EXPECT_TRUE(replay.allUsed());
    ASSERT_GT(expected.size(), Preloaded);

    // The day files hold exactly those, in delivery order; the month's
    // software file holds the program's own events.
    const QDir logs(logFile.folder());
    std::map<QString, QList<EventStruct>> files;
    QList<EventStruct> softwareEvents;
    for (const QString &name : logs.entryList({QStringLiteral("EL*.KVR")}, QDir::Files)) {
        // The ending 00 marks the month's software file, as no day has that number.
        if (name.endsWith(QStringLiteral("00.KVR")))
            softwareEvents += readLogFile(logs.filePath(name));
        else
            files[name] = readLogFile(logs.filePath(name));
    }
    // Names are compared before contents, so a missing or surplus file is reported as such;
    // files[name] below would quietly create an empty list.
    std::set<QString> names, expectedNames;
    for (const auto &[name, records] : files)
        names.insert(name);
    for (const auto &[name, records] : expectedFiles)
        expectedNames.insert(name);
    EXPECT_EQ(names, expectedNames);
    for (const auto &[name, records] : expectedFiles) {
        SCOPED_TRACE(name.toStdString());
        const QList<EventStruct> &got = files[name];
        // Ends the test on a different size, since the loop indexes both lists.
        ASSERT_EQ(got.size(), records.size());
        for (qsizetype i = 0; i < records.size(); ++i)
            ASSERT_EQ(describe(got[i]), describe(records[i])) << "record " << i;
    }
    ASSERT_FALSE(softwareEvents.isEmpty());
    EXPECT_EQ(softwareEvents.last().ActionText, QStringLiteral("Online"));

    // The live list shows the newest 200 of them.
    ASSERT_EQ(live.rowCount(), 200);
    // With 3001 expected events, row 0 is index 2801 and row 199 is index 3000. The earlier check
    // for more than Preloaded events keeps the offset from falling below zero.
    for (int row = 0; row < 200; ++row)
        ASSERT_EQ(describe(live.eventAt(row)), describe(expected[expected.size() - 200 + row]))
            << "row " << row;
}
