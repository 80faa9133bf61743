// The program collecting on its own, the whole main window against the
// simulated logger: faults aimed at the decoder's fetches must not stop
// collection at a box, and an unplug in the middle of one is over soon after
// the replug.
#include "../../link/SimProcess.h"
#include "FakeMessageService.h"
#include "PumpUntil.h"
#include "ScriptedFileDialogs.h"
#include "app/ui/TMainForm.h"
#include "collection/EventLogFile.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "common/FileDialogs.h"
#include "events/DayFileRecord.h"
#include "site/SiteData.h"
#include "site/SiteDataFile.h"
#include "site/SiteStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace kvr;
using namespace kvr::test;

namespace {

const QString UsersNotReceived = u"Communication Error with Calvex Event Logger\r\rUsers not received."_s;

class Unattended : public ::testing::Test {
protected:
    // The simulator with `preload` stored events, the program pointed at it
    // through KVR.INI and checking every second; true once it is online.
    bool start(int preload, const QStringList &faults = {})
    {
        QStringList options{u"--no-pace"_s, u"--op-scale"_s,         u"0"_s, u"--seed"_s, u"7"_s,
                            u"--preload"_s, QString::number(preload)};
        for (const QString &f : faults)
            options << u"--fault"_s << f;
        if (!sim.start(options)) {
            ADD_FAILURE() << sim.error().toStdString();
            return false;
        }
        state.AppDir = dir.path() + u'/';
        QFile ini(dir.filePath(u"KVR.INI"_s));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write("[Main]\r\nComPort=100\r\nAutoCheck=1\r\nAutoCheckTime=1\r\n[Ports]\r\nExtra=" +
                  sim.linkPath().toLocal8Bit() + "\r\n");
        ini.close();
        // A data file with the default site, as after a first start: the
        // program starts without the missing file's box.
        SiteDataFile::setDefaults(*site);
        if (!SiteStore(*site, state, messages).SaveSiteData())
            return false;
        form = std::make_unique<TMainForm>(MainContext{state, *site, messages, dialogs, clock});
        form->show();
        return test::pumpUntil([this] { return state.Online; }, 5000);
    }

    // Stored events the logger still has to hand out.
    int undelivered()
    {
        int n = 0;
        for (const SimProcess::StoredEvent &e : sim.storedEvents())
            n += e.delivered ? 0 : 1;
        return n;
    }

    // Logger events in the day files (the software events' month files aside).
    int filedLoggerEvents() const
    {
        int n = 0;
        const QDir logs(dir.filePath(u"logs"_s));
        for (const QString &name : logs.entryList({u"EL??????.KVR"_s}, QDir::Files)) {
            if (name.endsWith(u"00.KVR"_s))
                continue;
            QFile f(logs.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            EventStruct e;
            while (DayFileRecord::read(f, e))
                ++n;
        }
        return n;
    }

    int usersNotReceived() const
    {
        int n = 0;
        for (const MessageRequest &r : messages.notices)
            n += r.text == UsersNotReceived ? 1 : 0;
        return n;
    }

    // Collects until the logger has nothing left, in ticks of one second;
    // the longest stretch in which nothing new arrived in the day files.
    qint64 collectAll(int guardMs)
    {
        QElapsedTimer t, sinceProgress;
        t.start();
        sinceProgress.start();
        qint64 longestPause = 0;
        int filed = filedLoggerEvents();
        while (t.elapsed() < guardMs) {
            test::pumpUntil([] { return false; }, 250);
            const int now = filedLoggerEvents();
            if (now != filed) {
                longestPause = std::max(longestPause, sinceProgress.elapsed());
                sinceProgress.restart();
                filed = now;
            } else if (undelivered() == 0 && state.Online) {
                break;
            }
        }
        return longestPause;
    }

    SimProcess sim;
    QTemporaryDir dir;
    AppState state;
    std::unique_ptr<SiteData> site = std::make_unique<SiteData>();
    FakeMessageService messages;
    test::ScriptedFileDialogs dialogs;
    SystemClock clock;
    std::unique_ptr<TMainForm> form;
};

TEST_F(Unattended, AMissedAcknowledgementOnTheDecodersFetchDoesNotStopCollection)
{
    // The site starts empty, so the first access by each user makes the
    // decoder fetch that user with 'A': plenty of them in every block.
    ASSERT_TRUE(start(400, {u"noack@A"_s}));
    const qint64 pause = collectAll(60000);
    EXPECT_EQ(undelivered(), 0) << "every block collected";
    // Generous: a box waiting for a click would stop collection for good.
    EXPECT_LT(pause, 15000) << "collection went on";
    EXPECT_TRUE(messages.shown.isEmpty()) << "nothing waits for a click";
    EXPECT_EQ(usersNotReceived(), 1);
    EXPECT_EQ(messages.noticeWindows(), 1);
    EXPECT_TRUE(state.Online);
    EXPECT_GE(filedLoggerEvents(), 400);
}

TEST_F(Unattended, TenFailedFetchesInARowMakeOneNotice)
{
    ASSERT_TRUE(start(120, {u"noack@A:always"_s}));
    collectAll(60000);
    EXPECT_EQ(undelivered(), 0);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_GE(usersNotReceived(), 10);
    EXPECT_EQ(messages.noticeWindows(), 1) << "one window, brought up again with a count";
}

TEST_F(Unattended, AnUnplugDuringTheDecodersFetchIsOverSoonAfterTheReplug)
{
    // The adapter goes away instead of answering an 'A' and is back 1.5 s later.
    ASSERT_TRUE(start(400, {u"unplug=1500@A"_s}));
    ASSERT_TRUE(test::pumpUntil([this] { return !state.Online; }, 20000)) << "the unplug came";
    QElapsedTimer offline;
    offline.start();
    const int failedBefore = usersNotReceived();
    ASSERT_TRUE(test::pumpUntil([this] { return state.Online; }, 10000));
    EXPECT_LT(offline.elapsed(), 1500 + 8000) << "online again soon after the replug";
    // A fetch tried while offline would have failed and said so.
    EXPECT_EQ(usersNotReceived(), failedBefore);
    EXPECT_LE(usersNotReceived(), 1);
    collectAll(60000);
    EXPECT_EQ(undelivered(), 0);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_GE(filedLoggerEvents(), 400);
}

} // namespace
