// The link against the simulated logger over a real pseudo-terminal: every
// command the program sends, the line faults the logger can make, and the
// adapter pulled out and plugged in again.
#include "FakeConnectionView.h"
#include "FakeMessageService.h"
#include "FakeShell.h"
#include "PresenceTick.h"
#include "SimProcess.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "link/ClockPayload.h"
#include "link/LoggedEventMask.h"
#include "link/LoggerCommands.h"
#include "link/LoggerConnection.h"
#include "link/LoggerLink.h"
#include "link/SerialPortScanner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace kvr;
using namespace kvr::test;

namespace {

// N, the code, the payload.
QByteArray command(int code, const QByteArray &payload = {})
{
    QByteArray c;
    c.append(char(1 + payload.size())).append(char(code)).append(payload);
    return c;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// The 16-bit complement of the record bytes, big-endian, closes the bulk
// replies the program reads (and ignores).
bool trailerOk(const QByteArray &reply)
{
    unsigned sum = 0;
    for (qsizetype i = 0; i + 2 < reply.size(); ++i)
        sum += uint8_t(reply[i]);
    const unsigned trailer = uint8_t(reply[reply.size() - 2]) << 8 | uint8_t(reply[reply.size() - 1]);
    return ((sum + trailer) & 0xFFFF) == 0;
}

int blockLength(const QByteArray &reply)
{
    return reply.size() < 2 ? -1 : uint8_t(reply[0]) << 8 | uint8_t(reply[1]);
}

class SimLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            sim.start({QStringLiteral("--no-pace"), QStringLiteral("--op-scale"), QStringLiteral("0")}))
            << qPrintable(sim.error());
        // Accesses only: unlike the everyday mix they bring no later events
        // of their own, so the counts below stay exact.
        for (int i = 0; i < injected(); ++i)
            ASSERT_NO_FATAL_FAILURE(simCommand(QStringLiteral("inject access")));
        link.setPortName(sim.linkPath());
        ASSERT_TRUE(link.open());
    }
    virtual int injected() const { return 12; }
    // The injected events and the logger's power-up.
    int waiting() const { return injected() + 1; }

    bool transact(const QByteArray &cmd, QByteArray &reply, int count, int firstByteMs, bool *late = nullptr)
    {
        return link.sendLoggerCommand(cmd, reply, count, firstByteMs, false, late);
    }
    void simCommand(const QString &line)
    {
        QString failure;
        sim.command(line, &failure);
        ASSERT_TRUE(failure.isEmpty()) << qPrintable(line) << ": " << qPrintable(failure);
    }

    SimProcess sim;
    AppState state;
    FakeShell shell;
    SystemClock clock;
    LoggerLink link{state, shell, clock};
};

// Every command of the catalogue, in an order where each one finds what it
// needs: the frame, the acknowledgement and exactly the reply size, plus a
// look at what the logger made of it.
TEST_F(SimLink, EveryCommandOfTheCatalogueIsAcknowledgedWithItsReplySize)
{
    QByteArray user5, controller1;
    const QDateTime now = clock.now().toTimeZone(clock.zone());
    // A zone with summer time, whatever the machine's zone is.
    DaylightRules rules = ClockPayload::rulesFor(QTimeZone(QByteArrayLiteral("Europe/Berlin")), now);

    struct Step {
        const char *name;
        std::function<QByteArray()> command;
        int count;       // data bytes after the acknowledgement; -1: a bare frame
        int firstByteMs; // as the sender allows
        int replySize;   // what comes back; for 'F' the whole block
        std::function<void(const QByteArray &)> check;
    };
    const Step steps[] = {
        {"presence check p", [] { return command(0x70); }, -1, 0, 0, {}},
        {"status 0x40", [] { return command(0x40); }, 15, 500, 15,
         [](const QByteArray &r) { EXPECT_EQ(uint8_t(r[12]), 60) << "daylight-saving offset"; }},
        {"clock 16 without rules", [&] { return ClockPayload::clockCommand(now, nullptr); }, 0, 0, 0, {}},
        {"clock 16 with rules", [&] { return ClockPayload::clockCommand(now, &rules); }, 0, 0, 0, {}},
        {"logged-event mask 20", [] { return LoggedEventMask::command(0xF5); }, 0, 0, 0, {}},
        {"logger settings I", [] { return command('I'); }, 12, 200, 12,
         [](const QByteArray &r) { EXPECT_EQ(uint8_t(r[0]), 0xF5) << "the mask just sent"; }},
        {"one user A",
         [] {
             return command('A', bytes({0, 5, 1}));
         },
         51, 200, 51,
         [&](const QByteArray &r) {
             EXPECT_TRUE(trailerOk(r));
             user5 = r.left(49);
         }},
        {"store user 18",
         [&] {
             return command(18, bytes({0x02, 0xBC}) + user5);
         },
         0,
         0,
         0,
         {}},
        {"store and send user 17",
         [&] {
             return command(17, bytes({0x02, 0xBD}) + user5);
         },
         24, 4000, 24,
         [](const QByteArray &r) {
             for (int c = 0; c < 8; ++c)
                 EXPECT_EQ(uint8_t(r[3 * c + 1]), c) << "status of controller " << c + 1;
         }},
        {"the stored user comes back",
         [] {
             return command('A', bytes({0x02, 0xBC, 1}));
         },
         51, 200, 51, [&](const QByteArray &r) { EXPECT_EQ(r.left(49), user5); }},
        {"all users B", [] { return command('B'); }, 39202, 200, 39202,
         [&](const QByteArray &r) {
             EXPECT_TRUE(trailerOk(r));
             EXPECT_EQ(r.mid(700 * 49, 49), user5);
             EXPECT_EQ(r.mid(701 * 49, 49), user5);
         }},
        {"one controller J", [] { return command('J', bytes({0})); }, 116, 200, 116,
         [&](const QByteArray &r) {
             EXPECT_TRUE(trailerOk(r));
             controller1 = r.left(114);
         }},
        {"store controller 21", [&] { return command(21, bytes({7}) + controller1); }, 0, 0, 0, {}},
        {"store and program controller 22", [&] { return command(22, bytes({0}) + controller1); }, 3, 10000,
         3,
         [](const QByteArray &r) {
             EXPECT_EQ(r, bytes({0, 0, 0x12}));
         }},
        {"all controllers K", [] { return command('K'); }, 914, 200, 914,
         [&](const QByteArray &r) {
             EXPECT_TRUE(trailerOk(r));
             EXPECT_EQ(r.left(114), controller1);
             EXPECT_EQ(r.mid(7 * 114, 114), controller1) << "slot 8 as stored with 21";
         }},
        {"upload users q", [] { return command('q', bytes({0})); }, 3, 150000, 3,
         [](const QByteArray &r) {
             EXPECT_EQ(r, bytes({0, 0, 0x12}));
         }},
        {"reprogram r", [] { return command('r', bytes({0})); }, 3, 360000, 3,
         [](const QByteArray &r) {
             EXPECT_EQ(r, bytes({0, 0, 0x12}));
         }},
        {"event count E", [] { return command('E'); }, 2, 200, 2,
         [&](const QByteArray &r) { EXPECT_EQ(uint8_t(r[0]) << 8 | uint8_t(r[1]), waiting() + 2); }},
        {"event block F", [] { return command('F'); }, 2, 200, 10 * (waiting() + 2) + 4,
         [](const QByteArray &r) { EXPECT_EQ(blockLength(r), r.size() - 4); }},
        {"acknowledge G", [] { return command('G'); }, 0, 0, 0, {}},
        {"read again from 1 January 2015 (23)",
         [] {
             return command(23, bytes({0, 0, 0, 1, 1, 15}));
         },
         0,
         0,
         0,
         {}},
        {"events waiting again", [] { return command('E'); }, 2, 200, 2,
         [&](const QByteArray &r) { EXPECT_EQ(uint8_t(r[0]) << 8 | uint8_t(r[1]), waiting() + 2); }},
        {"clear the buffer 146", [] { return command(0x92); }, -1, 0, 0, {}},
        {"the clear is the one event left", [] { return command('F'); }, 2, 200, 14,
         [](const QByteArray &r) {
             EXPECT_EQ(r.mid(2, 2), bytes({0xF0, 0xFD}));
         }},
        {"acknowledge it", [] { return command('G'); }, 0, 0, 0, {}},
        {"an empty block: L = 0", [] { return command('F'); }, 2, 200, 4,
         [](const QByteArray &r) {
             EXPECT_EQ(r, bytes({0, 0, 0, 0}));
         }},
        {"nothing waiting", [] { return command('E'); }, 2, 200, 2,
         [](const QByteArray &r) {
             EXPECT_EQ(r, bytes({0, 0}));
         }},
    };

    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const QByteArray cmd = step.command();
        if (step.count < 0) {
            EXPECT_TRUE(link.sendFrame(cmd));
            continue;
        }
        QByteArray reply;
        bool late = true;
        ASSERT_TRUE(transact(cmd, reply, step.count, step.firstByteMs, &late));
        EXPECT_FALSE(late);
        if (step.replySize >= 0) {
            EXPECT_EQ(reply.size(), step.replySize);
        }
        if (step.check)
            step.check(reply);
    }
    EXPECT_EQ(link.loggerSeries(), QByteArrayLiteral("3b"));
    EXPECT_EQ(LoggerCommands::queryEventCount(link), 0);
}

// Each fault spoils the next frame once; the call ends as the program must
// see it, and the line is usable again for the next command.
TEST_F(SimLink, LineFaultsEndTheTransactionAndTheLineRecovers)
{
    struct Case {
        const char *fault;
        QByteArray command;
        int count; // -1: a bare frame
        bool ok;
        bool late;
    };
    const Case cases[] = {
        {"noreply", command('E'), 2, false, false},      // nothing at all
        {"noreply", command(0x70), -1, false, false},    // also for a bare frame
        {"wrongreply", command('E'), 2, false, false},   // a reply of the wrong form
        {"wrongreply", command(0x70), -1, false, false}, // also for a bare frame
        {"noack", command('I'), 12, false, false},       // no 'G'
        {"short", command('I'), 12, false, false},       // the data stop early
        {"slow=50", command('I'), 12, true, false},      // inside the wait for the first byte
        {"slow=700", command('I'), 12, false, false},    // past it and the one-byte read behind it
        {"garbage=7", command('E'), 2, true, false},     // the next frame drains it
        {"badsum", command('F'), 2, false, false},       // a block that does not add up
        {"late", command('F'), 2, true, true},           // one stray byte inside the block
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fault);
        simCommand(QStringLiteral("fault ") + QLatin1StringView(c.fault));
        QByteArray reply;
        bool late = false;
        const bool ok =
            c.count < 0 ? link.sendFrame(c.command) : transact(c.command, reply, c.count, 200, &late);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(late, c.late);
        if (c.late) {
            // Nothing was acknowledged, so the same block comes again, clean:
            // taking one byte out of the late block's data gives it.
            QByteArray clean;
            ASSERT_TRUE(transact(command('F'), clean, 2, 200));
            const int length = blockLength(reply);
            ASSERT_EQ(length, blockLength(clean));
            ASSERT_GE(length, 20);
            const QByteArray data = reply.mid(2, length + 1);
            bool found = false;
            for (int i = 0; i <= length && !found; ++i)
                found = QByteArray(data).remove(i, 1) == clean.mid(2, length);
            EXPECT_TRUE(found) << "the late block holds the clean data and one more byte";
        }
        // The logger finishes an answer the program gave up on, and stray
        // bytes may trail an answer; the next frame only drains what has
        // arrived by then, so let the simulator's line fall quiet first.
        ASSERT_TRUE(sim.waitForQuietLine());
        EXPECT_EQ(LoggerCommands::queryEventCount(link), waiting()) << "the line works again";
    }
}

// A logger that answers only after the program gave the command up: the
// next command gets its own answer, not the late one.
TEST_F(SimLink, ALateAnswerIsNotTakenForTheNextCommands)
{
    simCommand(QStringLiteral("fault lag=700@J"));
    QByteArray controller, user, again;
    EXPECT_FALSE(transact(command('J', bytes({5})), controller, 116, 200));
    ASSERT_TRUE(transact(command('A', bytes({0, 113, 1})), user, 51, 200));
    ASSERT_TRUE(transact(command('A', bytes({0, 113, 1})), again, 51, 200));
    EXPECT_EQ(user, again) << "the user's record, not the controller's";
}

// The adapter pulled out and put back, by hand and as a fault that strikes a
// presence check: offline and online each logged once.
class SimConnection : public SimLink {
protected:
    void SetUp() override
    {
        SimLink::SetUp();
        link.close();           // the connection opens it
        view.autoCheck = false; // every tick checks for the logger
        ASSERT_TRUE(connection.refreshPortList());
        connection.openLoggerPort(SerialPortScanner::FirstExtraNumber, true, true);
        ASSERT_TRUE(state.Online);
    }
    int injected() const override { return 0; }

    // Timer ticks, closer together than the program's (the logic does not
    // count them), with the event loop turning between them.
    bool tickUntil(const std::function<bool()> &done)
    {
        QDeadlineTimer guard(20000);
        while (!done() && !guard.hasExpired()) {
            presenceTick(connection);
            QDeadlineTimer pause(50);
            while (!pause.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return done();
    }
    void moreTicks(int n)
    {
        int ticks = 0;
        tickUntil([&] { return ++ticks > n; });
    }

    FakeMessageService messages;
    FakeConnectionView view;
    SerialPortScanner scanner{[this] { return QStringList{sim.linkPath()}; }};
    LoggerConnection connection{state, link, scanner, view, messages, shell};
};

TEST_F(SimConnection, UnpluggedGoesOfflineAndPluggedInGoesOnlineEachLoggedOnce)
{
    struct Case {
        const char *name;
        QString pullOut; // the command that takes the adapter away
        QString putBack; // the command that brings it back; empty: it comes back by itself
    };
    const Case cases[] = {
        {"by hand", QStringLiteral("unplug"), QStringLiteral("replug")},
        {"a fault on the next presence check", QStringLiteral("fault unplug=400"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view.changes.clear();
        simCommand(c.pullOut);
        ASSERT_TRUE(tickUntil([&] { return !state.Online; }));
        moreTicks(3);
        EXPECT_EQ(view.actions(), QStringList{QStringLiteral("Offline")});
        EXPECT_EQ(view.connectionText, QStringLiteral("OFFLINE"));

        if (!c.putBack.isEmpty())
            simCommand(c.putBack);
        ASSERT_TRUE(tickUntil([&] { return state.Online; }));
        moreTicks(3);
        EXPECT_EQ(view.actions(), (QStringList{QStringLiteral("Offline"), QStringLiteral("Online")}));
        EXPECT_EQ(view.changes.last().series, QStringLiteral("3b"));
        EXPECT_EQ(view.connectionText, QStringLiteral("ONLINE"));
        EXPECT_TRUE(messages.shown.isEmpty());
    }
}

} // namespace
