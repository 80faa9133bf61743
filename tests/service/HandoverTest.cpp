// The unattended collector against the simulated logger: collecting alone,
// handing the line to a window and taking it back, and what a kill leaves.
#include "../link/SimProcess.h"
#include "CollectorProcess.h"
#include "support/PumpUntil.h"

#include "common/AppState.h"
#include "common/Clock.h"
#include "common/FolderLock.h"
#include "events/DayFileRecord.h"
#include "service/CollectorSession.h"
#include "service/Handover.h"
#include "service/ServiceLog.h"
#include "site/SiteData.h"
#include "site/SiteStore.h"
#include "support/FakeMessageService.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace kvr;
using namespace kvr::test;

namespace {

// A data folder with its settings pointing at the simulator, a data file,
// and the simulator recording what it hands out and what 'G' removes.
class CollectorOnSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + u'/';
        recordPath = dir.filePath(QStringLiteral("sim-record.txt"));
        // The window's side in this process logs as the collector does.
        ServiceLog::setSink([](ServiceLog::Priority, const QString &) {});
    }
    void TearDown() override { ServiceLog::setSink(nullptr); }

    [[nodiscard]] bool startSim(const QStringList &options)
    {
        if (!sim.start(QStringList{QStringLiteral("--record"), recordPath, QStringLiteral("--op-scale"),
                                   QStringLiteral("0")} +
                       options)) {
            ADD_FAILURE() << qPrintable(sim.error());
            return false;
        }
        QFile ini(folder + QStringLiteral("KVR.INI"));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write("[Main]\r\nComPort=100\r\nAutoCheckTime=1\r\nAutoCheck=1\r\n[Ports]\r\nExtra=" +
                  sim.linkPath().toLocal8Bit() + "\r\n");
        ini.close();
        // A data file, so a window's start has no notice to wait for.
        AppState state;
        state.AppDir = folder;
        SiteData site;
        FakeMessageService messages;
        return SiteStore(site, state, messages).SaveSiteData();
    }

    // Records the simulator's 'G' removed: what the logger let go of.
    int acknowledged() const
    {
        QFile f(recordPath);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        int n = 0;
        while (!f.atEnd())
            n += f.readLine().startsWith("G ") ? 1 : 0;
        return n;
    }

    // The logger's events in the day files (the month files keep the
    // program's own).
    int filed() const
    {
        int n = 0;
        const QDir logs(folder + QStringLiteral("logs"));
        for (const QString &name : logs.entryList({QStringLiteral("EL*.KVR")}, QDir::Files)) {
            if (name.endsWith(QStringLiteral("00.KVR")))
                continue;
            QFile f(logs.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            EventStruct e;
            while (DayFileRecord::read(f, e))
                n += e.Kind != SoftwareEventKind ? 1 : 0;
        }
        return n;
    }

    bool journalEmpty() const
    {
        const QFileInfo journal(folder + QStringLiteral("logs/PENDING.KVR"));
        return !journal.exists() || journal.size() == 0;
    }

    int waiting()
    {
        int n = 0;
        for (const SimProcess::StoredEvent &e : sim.storedEvents())
            n += e.delivered ? 0 : 1;
        return n;
    }

    // Everything the logger let go of is in the day files once, and nothing
    // waits, in the logger or in the journal.
    void expectAllFiledOnce(CollectorProcess &collector)
    {
        EXPECT_TRUE(
            pumpUntil([&] { return waiting() == 0 && acknowledged() == filed() && journalEmpty(); }, 60000))
            << "acknowledged " << acknowledged() << ", filed " << filed() << ", waiting " << waiting()
            << ", journal empty " << journalEmpty() << "\n"
            << qPrintable(collector.lines().join(u'\n'));
        EXPECT_GT(acknowledged(), 0);
    }

    QTemporaryDir dir;
    QString folder;
    QString recordPath;
    SimProcess sim;
    SystemClock clock;
};

// The window's side of a handover, in this process: takes the folder from
// the collector and collects as the window does, until it closes.
class WindowStandIn {
public:
    WindowStandIn(QString folder, const Clock &clock) : m_folder(std::move(folder)), m_clock(clock) {}

    [[nodiscard]] bool open()
    {
        m_lock = std::make_unique<QLockFile>(FolderLock::path(m_folder));
        m_lock->setStaleLockTime(0);
        if (!m_lock->tryLock(0) && !Handover::askToRelease(m_folder, [this] { return m_lock->tryLock(100); }))
            return false;
        m_session = std::make_unique<CollectorSession>(m_folder, m_clock);
        m_session->start();
        return true;
    }
    bool online() const { return m_session && m_session->online(); }
    void close()
    {
        bool stopped = false;
        m_session->stop([&stopped] { stopped = true; });
        EXPECT_TRUE(pumpUntil([&] { return stopped; }, 10000));
        m_session.reset();
        m_lock.reset();
    }

private:
    QString m_folder;
    const Clock &m_clock;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<CollectorSession> m_session;
};

TEST_F(CollectorOnSim, CollectsAloneAndLogsForTheJournal)
{
    ASSERT_TRUE(startSim({QStringLiteral("--preload"), QStringLiteral("250")}));
    CollectorProcess collector;
    ASSERT_TRUE(collector.start(folder));
    ASSERT_TRUE(collector.waitForLine(QStringLiteral("<5>ONLINE"), 15000))
        << qPrintable(collector.lines().join(u'\n'));
    expectAllFiledOnce(collector);
    EXPECT_GE(acknowledged(), 250); // and the logger's own events
    EXPECT_EQ(collector.terminate(10000), 0);
    EXPECT_FALSE(QFileInfo::exists(FolderLock::path(folder))) << "the folder's lock was let go";
}

TEST_F(CollectorOnSim, ASecondCollectorOnTheFolderIsRefused)
{
    ASSERT_TRUE(startSim({}));
    CollectorProcess first, second;
    ASSERT_TRUE(first.start(folder));
    ASSERT_TRUE(first.waitForLine(QStringLiteral("Collecting for"), 15000));
    ASSERT_TRUE(second.start(folder));
    EXPECT_EQ(second.finished(15000), 1);
    EXPECT_EQ(second.count(QStringLiteral("<3>Another collector runs")), 1)
        << qPrintable(second.lines().join(u'\n'));
    EXPECT_EQ(first.terminate(10000), 0);
}

// The window comes and goes while the logger is busy: handovers land in
// blocks, in presence checks and in the fetches that keypad changes start.
TEST_F(CollectorOnSim, HandsTheLineOverBothWaysWithNothingLostOrFiledTwice)
{
    ASSERT_TRUE(startSim({QStringLiteral("--preload"), QStringLiteral("600"), QStringLiteral("--rate"),
                          QStringLiteral("1200"), QStringLiteral("--seed"), QStringLiteral("7")}));
    CollectorProcess collector;
    ASSERT_TRUE(collector.start(folder));
    ASSERT_TRUE(collector.waitForLine(QStringLiteral("<5>ONLINE"), 15000));
    QRandomGenerator dice(7);
    WindowStandIn window(folder, clock);
    for (int round = 1; round <= 6; ++round) {
        pumpUntil([] { return false; }, int(dice.bounded(200, 1500)));
        ASSERT_TRUE(window.open()) << "round " << round << "\n" << qPrintable(collector.lines().join(u'\n'));
        EXPECT_TRUE(pumpUntil([&] { return window.online(); }, 5000)) << "round " << round;
        pumpUntil([] { return false; }, int(dice.bounded(500, 2500)));
        window.close();
        EXPECT_TRUE(collector.waitForLine(QStringLiteral("Took the data folder back"), 10000, round))
            << "round " << round;
    }
    sim.command(QStringLiteral("rate 0"));
    expectAllFiledOnce(collector);
    EXPECT_EQ(collector.terminate(10000), 0);
}

TEST_F(CollectorOnSim, ACollectorKilledInABlockLosesNothingOnItsNextStart)
{
    ASSERT_TRUE(startSim({QStringLiteral("--preload"), QStringLiteral("1500")}));
    auto collector = std::make_unique<CollectorProcess>();
    ASSERT_TRUE(collector->start(folder));
    ASSERT_TRUE(collector->waitForLine(QStringLiteral("<5>ONLINE"), 15000));
    // Killed while blocks come in (1,500 events take seconds at line speed).
    ASSERT_TRUE(pumpUntil([&] { return acknowledged() >= 300; }, 30000));
    collector->kill();
    ASSERT_GT(waiting(), 0) << "killed before the logger was empty";
    collector = std::make_unique<CollectorProcess>();
    ASSERT_TRUE(collector->start(folder));
    expectAllFiledOnce(*collector);
    EXPECT_GE(acknowledged(), 1500);
    EXPECT_EQ(collector->terminate(10000), 0);
}

// The real window program, started on the collector's folder and killed
// while it holds the line: the collector takes the folder back by itself.
TEST_F(CollectorOnSim, TheWindowKilledWhileHoldingTheLineGivesItBackToTheCollector)
{
    ASSERT_TRUE(startSim({QStringLiteral("--rate"), QStringLiteral("600")}));
    CollectorProcess collector;
    ASSERT_TRUE(collector.start(folder));
    ASSERT_TRUE(collector.waitForLine(QStringLiteral("<5>ONLINE"), 15000));
    // The window keeps its files beside itself where it may write there.
    const QString window = folder + QStringLiteral("kvr");
    ASSERT_TRUE(
        QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kvr")), window));
    QProcess program;
    program.setProgram(window);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start();
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(collector.waitForLine(QStringLiteral("A window asked for the data folder"), 20000))
        << qPrintable(collector.lines().join(u'\n'));
    // The window's own software event "Online" in the month file says it
    // has the logger.
    pumpUntil([] { return false; }, 3000);
    EXPECT_EQ(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished(5000);
    EXPECT_TRUE(collector.waitForLine(QStringLiteral("Took the data folder back"), 10000))
        << qPrintable(collector.lines().join(u'\n'));
    EXPECT_TRUE(collector.waitForLine(QStringLiteral("<5>ONLINE"), 10000, 2));
    sim.command(QStringLiteral("rate 0"));
    expectAllFiledOnce(collector);
    EXPECT_EQ(collector.terminate(10000), 0);
}

// With the collector stopped the window takes the folder by itself at once;
// a collector started meanwhile waits for the window and collects once it
// closes.
TEST_F(CollectorOnSim, AWindowWithTheCollectorStoppedCollectsAloneAndTheCollectorWaitsForIt)
{
    ASSERT_TRUE(startSim({QStringLiteral("--rate"), QStringLiteral("600")}));
    WindowStandIn window(folder, clock);
    ASSERT_TRUE(window.open()) << "no collector to ask, and nobody holds the folder";
    EXPECT_TRUE(pumpUntil([&] { return window.online(); }, 5000));
    CollectorProcess collector;
    ASSERT_TRUE(collector.start(folder));
    EXPECT_TRUE(collector.waitForLine(QStringLiteral("The window holds the data folder"), 15000))
        << qPrintable(collector.lines().join(u'\n'));
    pumpUntil([] { return false; }, 1500);
    EXPECT_EQ(collector.count(QStringLiteral("<5>ONLINE")), 0)
        << "the collector opened the port beside the window";
    window.close();
    EXPECT_TRUE(collector.waitForLine(QStringLiteral("Took the data folder"), 10000))
        << qPrintable(collector.lines().join(u'\n'));
    EXPECT_TRUE(collector.waitForLine(QStringLiteral("<5>ONLINE"), 10000));
    sim.command(QStringLiteral("rate 0"));
    expectAllFiledOnce(collector);
    EXPECT_EQ(collector.terminate(10000), 0);
}

TEST(CollectorLog, LinesCarryTheJournalPriorityOnOneLine)
{
    EXPECT_EQ(ServiceLog::line(ServiceLog::Error,
                               QStringLiteral("Error: Error writing event to file\r\rEL261218.KVR")),
              QStringLiteral("<3>Error: Error writing event to file EL261218.KVR"));
    EXPECT_EQ(ServiceLog::line(ServiceLog::Notice, QStringLiteral("ONLINE")), QStringLiteral("<5>ONLINE"));
}

} // namespace
