// Blocks that come with the logger's stray byte, from the simulated logger on
// a real serial link: each is fetched again before it is acknowledged, and
// every record is filed exactly as the logger holds it.
#include "../link/SimProcess.h"
#include "RetrieverFakeChannel.h"
#include "support/FakeMessageService.h"
#include "support/FakeShell.h"
#include "support/QuietConnectionView.h"

#include "collection/EventDecoder.h"
#include "collection/EventRetriever.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "link/LoggerConnection.h"
#include "link/LoggerLink.h"
#include "link/SerialPortScanner.h"
#include "site/SiteDataFile.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kvr;
using namespace kvr::test;

namespace {

// Decoding here must not talk to the logger: both sides decode alike.
class NoSync : public SiteSync {
public:
    void fetchLoggerUser(int, bool, bool) override {}
    bool fetchLoggerController(int) override { return false; }
    void saveSiteData() override {}
};

// Passes everything on to the link; counts the 'F' frames that fetch a block
// again before its 'G', and keeps the last copy of each block.
class CountingChannel : public LoggerChannel {
public:
    explicit CountingChannel(LoggerChannel &link) : m_link(link) {}
    bool sendLoggerCommand(const QByteArray &command, QByteArray &reply, int count, int firstByteTimeoutMs,
                           bool showBusy, bool *late) override
    {
        bool wasLate = false;
        const bool ok =
            m_link.sendLoggerCommand(command, reply, count, firstByteTimeoutMs, showBusy, &wasLate);
        if (late)
            *late = wasLate;
        const char code = command.size() > 1 ? command[1] : 0;
        if (code == 'F') {
            if (m_awaitingG)
                ++fetchedAgain;
            m_awaitingG = ok;
            lateCopies += ok && wasLate;
            lastCopy = {ok, reply, wasLate};
        } else if (code == 'G') {
            m_awaitingG = false;
            if (lastCopy.data.size() > 4)
                acknowledgedCopies.append(lastCopy);
        }
        return ok;
    }
    bool sendFrame(const QByteArray &command) override { return m_link.sendFrame(command); }

    int fetchedAgain = 0;
    int lateCopies = 0;
    ScriptedChannel::Reply lastCopy;
    QList<ScriptedChannel::Reply> acknowledgedCopies; // as the logger gave them, the last of each block

private:
    LoggerChannel &m_link;
    bool m_awaitingG = false;
};

class LateBlocksOnTheLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.start({QStringLiteral("--no-pace"), QStringLiteral("--op-scale"), QStringLiteral("0"),
                               QStringLiteral("--rate"), QStringLiteral("0"), QStringLiteral("--seed"),
                               QStringLiteral("22")}))
            << qPrintable(sim.error());
        SiteDataFile::setDefaults(*site);
        *expectedSite = *site;
        ASSERT_TRUE(connection.refreshPortList());
        connection.openLoggerPort(SerialPortScanner::FirstExtraNumber, true, true);
        ASSERT_TRUE(state.Online);
    }

    // Preloads events, sets the stray-byte fault and collects until the
    // logger is empty. The blocks are whole hundreds: a block of one record
    // is not retried for a late byte and would never come through "always".
    void collect(int events, const QString &fault)
    {
        sim.command(QStringLiteral("fault off"));
        sim.command(QStringLiteral("preload %1").arg(events));
        if (const int over = waiting() % 100)
            sim.command(QStringLiteral("preload %1").arg(100 - over));
        sim.command(QStringLiteral("fault ") + fault);
        for (int round = 0; round < 20 && waiting() > 0; ++round)
            (void)retriever.GetNewEvents(false);
        EXPECT_EQ(waiting(), 0);
    }

    int waiting()
    {
        for (const QString &l : sim.command(QStringLiteral("status")))
            if (l.startsWith(QStringLiteral("events stored")))
                return l.section(QLatin1Char(' '), -1).toInt();
        return -1;
    }

    QString blockFigures()
    {
        for (const QString &l : sim.command(QStringLiteral("status")))
            if (l.startsWith(QStringLiteral("event blocks")))
                return l;
        return {};
    }

    // What the logger delivered, decoded over the site as it was at the start.
    QList<EventStruct> deliveredDecoded()
    {
        EventDecoder expectedDecoder(*expectedSite, noSync);
        QList<EventStruct> expected;
        for (const SimProcess::StoredEvent &stored : sim.storedEvents()) {
            EventStruct e;
            if (stored.delivered &&
                expectedDecoder.DecodeEvent(reinterpret_cast<const uint8_t *>(stored.raw.constData()), e))
                expected.append(e);
        }
        return expected;
    }

    SimProcess sim;
    AppState state;
    FakeMessageService messages;
    FakeShell shell;
    SystemClock clock;
    LoggerLink link{state, shell, clock};
    SerialPortScanner scanner{[this] { return QStringList{sim.linkPath()}; }};
    QuietConnectionView view;
    LoggerConnection connection{state, link, scanner, view, messages, shell};
    CountingChannel channel{link};
    NoSync noSync;
    std::unique_ptr<SiteData> site = std::make_unique<SiteData>();
    std::unique_ptr<SiteData> expectedSite = std::make_unique<SiteData>();
    EventDecoder decoder{*site, noSync};
    QList<EventStruct> filed;
    EventRetriever retriever{channel, shell, decoder, [this](const EventStruct &e) { filed.append(e); }};
};

TEST_F(LateBlocksOnTheLine, EveryRecordIsFiledAsTheLoggerHoldsIt)
{
    // Every block late, then three in ten.
    const struct {
        int events;
        const char *fault;
    } phases[] = {{2000, "late:always"}, {3000, "late:30%"}};
    for (const auto &phase : phases) {
        SCOPED_TRACE(phase.fault);
        const int againBefore = channel.fetchedAgain, lateBefore = channel.lateCopies;
        collect(phase.events, QString::fromLatin1(phase.fault));
        const int again = channel.fetchedAgain - againBefore, late = channel.lateCopies - lateBefore;
        EXPECT_GT(again, 0);
        EXPECT_LE(again, late);
        const std::string figures = std::to_string(late) + " copies with a stray byte, " +
                                    std::to_string(again) +
                                    " extra 'F' frames; the logger so far: " + blockFigures().toStdString();
        std::printf("%s: %s\n", phase.fault, figures.c_str());
        RecordProperty(phase.fault, figures);
    }

    const QList<EventStruct> expected = deliveredDecoded();
    ASSERT_GT(expected.size(), 5000);
    ASSERT_EQ(filed.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        ASSERT_EQ(eventFields(filed[i]), eventFields(expected[i])) << "record " << i;
}

TEST_F(LateBlocksOnTheLine, ALoggerWithTheStrayByteInTheSamePlaceOfEveryCopyIsRealigned)
{
    // The copies cannot tell where the byte sits: after the bound, the last
    // copy is acknowledged and realigned, and collection goes on.
    const auto before = std::make_unique<SiteData>(*site);
    collect(1000, QStringLiteral("late=1:always"));
    const int blocks = int(channel.acknowledgedCopies.size());
    ASSERT_GE(blocks, 10);
    EXPECT_EQ(channel.fetchedAgain, blocks * (EventRetriever::MaxBlockCopies - 1));
    RecordProperty("figures", blockFigures().toStdString());

    // The same copies, realigned by a retriever that is handed each one as
    // often as the bound asks.
    QStringList trace;
    ScriptedChannel copies(trace);
    for (const ScriptedChannel::Reply &copy : std::as_const(channel.acknowledgedCopies)) {
        EXPECT_TRUE(copy.late);
        for (int i = 0; i < EventRetriever::MaxBlockCopies; ++i)
            copies.script['F'].append(copy);
    }
    copies.script['F'].append(ScriptedChannel::block({}));
    EventDecoder realignDecoder(*before, noSync);
    QList<EventStruct> realigned;
    EventRetriever realigner(copies, shell, realignDecoder,
                             [&](const EventStruct &e) { realigned.append(e); });
    EXPECT_TRUE(realigner.GetNewEvents(false));
    ASSERT_EQ(filed.size(), realigned.size());
    for (qsizetype i = 0; i < filed.size(); ++i)
        ASSERT_EQ(eventFields(filed[i]), eventFields(realigned[i])) << "record " << i;
}

} // namespace
