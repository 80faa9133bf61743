/*
 * Runs LoggerConnection over a simulated serial line, from listing and opening ports through
 * presence ticks to going offline, and reads the outcome from the shared AppState, the recording
 * view and the recorded messages. The usual path is refreshPortList, then openLoggerPort with a
 * listed number, then presence ticks. One fixture feeds a hand-filled port list; the other puts
 * the real scanner on a file link that is removed and made again to act out a replug.
 */
#include "link/LoggerConnection.h"
#include "FakeConnectionView.h"
#include "FakeMessageService.h"
#include "LinkFixture.h"
#include "PresenceTick.h"
#include "link/SerialPortScanner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace kvr;
using namespace kvr::test;

namespace {

// A logger that answers the presence check and the status request.
PtyPeer::Responder liveLogger(QByteArray status)
{
    // The status bytes are captured by copy because the responder is called long after this
    // function has returned.
    return [status](const QByteArray &frame) -> std::vector<PtyPeer::Chunk> {
        // Byte 4 is the command code: it follows three 40 hex bytes and the length byte, as in 40
        // 40 40 01 70 CF.
        switch (uint8_t(frame.at(4))) {
        case 0x70:
            return {{PtyPeer::frameReply('3', 'b')}};
        case 0x40:
            return {{PtyPeer::frameReply('3', 'b') + PtyPeer::ack() + status}};
        // No chunks means silence, so a command other than these two runs into its time-out.
        default:
            return {};
        }
    };
}

// A block of zeroes with the offset in byte 12. A size of 12 or less has no such byte, and the
// offset is then left out instead of being written past the end.
QByteArray statusBlock(int dstOffset, int size = 15)
{
    QByteArray bytes(size, '\0');
    if (size > 12)
        bytes[12] = char(dstOffset);
    return bytes;
}

class ConnectionFixture : public ::testing::Test {
protected:
    ConnectionFixture()
    {
        peer.setResponder(liveLogger(statusBlock(30)));
        scanner.entries = {FakePortScanner::entry(100, peer.path())};
    }

    // Turns the event loop for the whole time, even when nothing is pending, so that notifications
    // from the port can be delivered between ticks.
    void pump(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QCoreApplication::processEvents();
    }

    // The order of these members matters: link is built from state, shell and clock, and
    // connection from link and the others, so both must stay below what they are given.
    // Destruction runs the other way, connection first.
    AppState state;
    ObservingShell shell;
    SystemClock clock;
    FakeMessageService messages;
    FakeConnectionView view;
    FakePortScanner scanner;
    PtyPeer peer;
    LoggerLink link{state, shell, clock};
    LoggerConnection connection{state, link, scanner, view, messages, shell};
};

TEST_F(ConnectionFixture, OpeningTheLoggerPortGoesOnline)
{
    ASSERT_TRUE(connection.refreshPortList());
    connection.openLoggerPort(100, true, true);

    EXPECT_TRUE(state.Online);
    EXPECT_TRUE(link.isOpen());
    EXPECT_EQ(view.connectionText, QStringLiteral("ONLINE"));
    EXPECT_EQ(view.portText, QStringLiteral("port100"));
    EXPECT_TRUE(view.loggerItemsEnabled);
    EXPECT_FALSE(view.getNewEventsEnabled); // automatic checking is on
    EXPECT_EQ(view.storedPorts, QList<int>{100});
    EXPECT_EQ(view.checkedNumber, 100);
    EXPECT_EQ(state.ComPortNumber, 100);
    // Byte 12 of the status block, set to 30 by the fixture.
    EXPECT_EQ(state.LoggerDstOffset, 30);
    EXPECT_EQ(state.AutoCheckCount, state.AutoCheckTime);
    EXPECT_TRUE(state.CameOnline);
    EXPECT_TRUE(shell.timerEnabled);
    ASSERT_EQ(view.changes.size(), 1);
    EXPECT_TRUE(view.changes.at(0).online);
    // The series is the pair of characters in the frame reply, not a part of the status block.
    EXPECT_EQ(view.changes.at(0).series, QStringLiteral("3b"));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ConnectionFixture, TwoGoodChecksLogOnlineOnce)
{
    // Set before the port is opened, because going online settles getNewEventsEnabled from it:
    // false here gives true below, the reverse of the previous test.
    view.autoCheck = false;
    connection.refreshPortList();
    connection.openLoggerPort(100, true, true);
    presenceTick(connection);
    presenceTick(connection);
    EXPECT_EQ(view.actions(), QStringList{QStringLiteral("Online")});
    EXPECT_TRUE(view.getNewEventsEnabled);
    // Three presence checks and one status read went out.
    EXPECT_EQ(peer.frames().size(), 4u);
}

TEST_F(ConnectionFixture, ShortStatusReplyLeavesTheOffset)
{
    // Fourteen bytes still carry 30 at byte 12, yet the offset stays 60: a short status reply is
    // not used even in part. The presence check alone is enough to be online.
    peer.setResponder(liveLogger(statusBlock(30, 14)));
    connection.refreshPortList();
    connection.openLoggerPort(100, true, true);
    EXPECT_TRUE(state.Online);
    EXPECT_EQ(state.LoggerDstOffset, 60);
}

TEST_F(ConnectionFixture, UnpluggingLogsOfflineOnce)
{
    connection.refreshPortList();
    connection.openLoggerPort(100, true, true);
    ASSERT_TRUE(state.Online);

    peer.unplug();
    scanner.entries.clear(); // the adapter is gone from the system too
    // More ticks than the loss needs, so that a second "Offline" entry would show up in the list
    // of actions.
    for (int tick = 0; tick < 3; ++tick) {
        presenceTick(connection);
        pump(20);
    }
    EXPECT_FALSE(state.Online);
    EXPECT_FALSE(link.isOpen());
    EXPECT_EQ(view.connectionText, QStringLiteral("OFFLINE"));
    EXPECT_FALSE(view.loggerItemsEnabled);
    EXPECT_EQ(view.actions(), (QStringList{QStringLiteral("Online"), QStringLiteral("Offline")}));
    EXPECT_TRUE(view.menuEntries.isEmpty());
    EXPECT_FALSE(view.portMenuEnabled);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ConnectionFixture, OpenFailureIsReported)
{
    scanner.entries = {FakePortScanner::entry(7, QStringLiteral("/nonexistent/tty"))};
    connection.refreshPortList();
    connection.openLoggerPort(7, true, true);
    EXPECT_FALSE(state.Online);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.at(0).title, QStringLiteral("Communications Error"));
    EXPECT_EQ(messages.shown.at(0).text, QStringLiteral("Unable to open port7."));
    EXPECT_EQ(messages.shown.at(0).icon, MsgIcon::Error);
    EXPECT_EQ(view.connectionText, QStringLiteral("OFFLINE"));
    EXPECT_TRUE(view.changes.isEmpty()); // it was never online
    // The chosen number is stored although the open failed.
    EXPECT_EQ(view.storedPorts, QList<int>{7});

    connection.openLoggerPort(7, false, false); // not open: tried again, quietly
    EXPECT_EQ(messages.shown.size(), 1);
}

TEST_F(ConnectionFixture, APortThisAccountMayNotOpenIsExplainedOnce)
{
    const QString device = QStringLiteral("/nonexistent/ttyUSB0");
    QStringList probed;
    // Replaces the system's own check, so the result does not depend on the account running the
    // test. Returning true means that access is denied, and the list records how often the
    // question is put.
    connection.setPermissionProbe([&](const QString &location) {
        probed.append(location);
        return true;
    });
    scanner.entries = {FakePortScanner::entry(1, device), FakePortScanner::entry(100, peer.path())};
    connection.refreshPortList();

    // Even the quiet search of the ports says it, once.
    connection.openLoggerPort(1, true, false);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.at(0).title, QStringLiteral("Communications Error"));
    EXPECT_EQ(messages.shown.at(0).icon, MsgIcon::Error);
    EXPECT_EQ(messages.shown.at(0).text, LoggerConnection::permissionText(device, QString()));
    for (const char *part : {"/nonexistent/ttyUSB0", "group dialout", "adduser", "plug it in again"})
        EXPECT_TRUE(messages.shown.at(0).text.contains(QLatin1String(part))) << part;
    EXPECT_EQ(view.connectionText, QStringLiteral("OFFLINE"));

    connection.openLoggerPort(1, false, false); // the retries stay quiet
    connection.openLoggerPort(1, false, true);  // the operator's own choice gets the usual line
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown.at(1).text, QStringLiteral("Unable to open port1."));

    // The program goes on with the port it may open.
    connection.openLoggerPort(100, true, true);
    EXPECT_TRUE(state.Online);
    EXPECT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(probed, QStringList{device}); // not asked again, nor about an open that worked
}

TEST(PermissionProbe, AskedOnlyAboutADeviceThatExists)
{
    // Root may open anything: only a missing device can be judged the same for everyone.
    EXPECT_FALSE(LoggerConnection::systemDeniesAccess(QStringLiteral("/nonexistent/ttyUSB0")));
    // The device path does not contain the group's name, so both matches come from the name passed
    // in.
    EXPECT_EQ(LoggerConnection::permissionText(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("uucp"))
                  .count(QStringLiteral("uucp")), 2);
}

TEST_F(ConnectionFixture, ChoosingThePortInUseDoesNothing)
{
    connection.refreshPortList();
    connection.openLoggerPort(100, true, true);
    // Taken after the open, which has already sent its own frames. An equal count afterwards shows
    // that choosing the same port sends no new presence check or status request.
    const size_t frames = peer.frames().size();
    connection.comPortMenuItemClick(100);
    EXPECT_EQ(peer.frames().size(), frames);
    EXPECT_EQ(view.storedPorts.size(), 1);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ConnectionFixture, NoListedPortDisablesTheMenuAndOpensNothing)
{
    scanner.entries.clear();
    EXPECT_FALSE(connection.refreshPortList()); // nothing before, nothing now
    // A number missing from the list is neither tried, reported nor stored, even though the last
    // argument asks for messages.
    connection.openLoggerPort(1, true, true);
    EXPECT_FALSE(view.portMenuEnabled);
    EXPECT_FALSE(link.isOpen());
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(view.storedPorts.isEmpty());
}

TEST_F(ConnectionFixture, RebuildKeepsTheCheckedPort)
{
    PtyPeer other;
    scanner.entries = {FakePortScanner::entry(101, other.path()), FakePortScanner::entry(100, peer.path())};
    EXPECT_TRUE(connection.refreshPortList());
    EXPECT_FALSE(connection.refreshPortList());
    connection.openLoggerPort(100, true, false);
    scanner.entries.removeFirst();
    EXPECT_TRUE(connection.refreshPortList());
    // Only the two refreshes that returned true rebuilt the menu; the one with an unchanged list
    // did not.
    EXPECT_EQ(view.rebuilds, 2);
    EXPECT_EQ(view.checkedNumber, 100);
    // The signature holds the path of a port followed by an underscore, so removing port 101
    // leaves just this one piece.
    EXPECT_EQ(connection.portListSignature(), peer.path() + QLatin1Char('_'));
}

TEST_F(ConnectionFixture, CheckForKvr1TriesTheOtherPortsFromTheLast)
{
    // Without a responder this port opens but never answers, which keeps the first attempt
    // offline.
    PtyPeer silent;
    PtyPeer third;
    third.setResponder(liveLogger(statusBlock(60)));
    scanner.entries = {FakePortScanner::entry(100, silent.path()), FakePortScanner::entry(101, peer.path()),
                       FakePortScanner::entry(102, third.path())};
    connection.refreshPortList();
    connection.openLoggerPort(100, true, true);
    ASSERT_FALSE(state.Online);

    connection.checkForKVR1MenuItemClick();
    EXPECT_TRUE(state.Online);
    EXPECT_EQ(state.ComPortNumber, 102); // the last one answered first
    // Port 101 would have answered as well. That it received no frame shows the search stops at
    // the first logger found.
    EXPECT_TRUE(peer.frames().empty());
    EXPECT_EQ(view.checkedNumber, 102);
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ConnectionFixture, OperatorCommandsWaitForTheTransaction)
{
    connection.refreshPortList();
    // Set after the list is filled, so port 100 could be opened and Busy alone holds both commands
    // back.
    state.Busy = true;
    connection.comPortMenuItemClick(100);
    connection.checkForKVR1MenuItemClick();
    EXPECT_FALSE(link.isOpen());
    EXPECT_TRUE(peer.frames().empty());
}

TEST_F(ConnectionFixture, OfflineBlinksAndOnlineDoesNot)
{
    connection.flashOfflineTimerTimer();
    EXPECT_TRUE(connection.offlineBlink());
    connection.flashOfflineTimerTimer();
    EXPECT_FALSE(connection.offlineBlink());
    EXPECT_EQ(view.repaints, 2);
    state.Online = true;
    // Another blink step would turn the flag to true and make a third repaint; online, neither
    // happens.
    connection.flashOfflineTimerTimer();
    EXPECT_FALSE(connection.offlineBlink());
    EXPECT_EQ(view.repaints, 2);
}

TEST_F(ConnectionFixture, StatusBarClicks)
{
    // Panel 0 covers 0 to 870, panel 1 goes on to 950 and panel 2 to 1010, so 900 lies in panel 1
    // and 960 in panel 2.
    const StatusBarGeometry::Widths widths{870, 80, 60};
    connection.refreshPortList();
    const int scans = scanner.scans;
    connection.statusBarDblClick(900, widths); // over panel 1 while offline: Check For KVR1
    EXPECT_EQ(scanner.scans, scans + 1);
    EXPECT_TRUE(state.Online);
    connection.statusBarDblClick(900, widths); // online: nothing
    // The scan count is the evidence: a started search would scan the ports again.
    EXPECT_EQ(scanner.scans, scans + 1);

    EXPECT_TRUE(connection.shouldPopupPortMenu(true, 960, widths));
    EXPECT_FALSE(connection.shouldPopupPortMenu(false, 960, widths));
    EXPECT_FALSE(connection.shouldPopupPortMenu(true, 900, widths));
}

// The port comes back under the same path (a simulator restarted, an adapter
// replugged): the connection picks it up again by itself.
class ReplugFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal assertion returns from its function and so cannot be used in a constructor,
        // which is why this setup is done here.
        ASSERT_TRUE(dir.isValid());
        linkPath = dir.filePath(QStringLiteral("kvr1"));
        plugIn();
    }

    void plugIn()
    {
        peer = std::make_unique<PtyPeer>();
        peer->setResponder(liveLogger(statusBlock(60)));
        // QFile::link does not replace an existing name, so an old link has to go first. On the
        // first call there is none, and the failed removal does no harm.
        QFile::remove(linkPath);
        ASSERT_TRUE(QFile::link(peer->path(), linkPath));
    }

    // Cuts the line and also removes the name, so the open port fails and the next scan no longer
    // finds the path.
    void unplug()
    {
        peer->unplug();
        QFile::remove(linkPath);
    }

    void tick()
    {
        presenceTick(connection);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20)
            QCoreApplication::processEvents();
    }

    QTemporaryDir dir;
    QString linkPath;
    std::unique_ptr<PtyPeer> peer;
    AppState state;
    ObservingShell shell;
    SystemClock clock;
    FakeMessageService messages;
    FakeConnectionView view;
    // The lambda reads linkPath at each scan, since the path is still empty when the scanner is
    // built and is filled in by SetUp. It goes on naming the path after an unplug; leaving out a
    // missing port is the scanner's part.
    SerialPortScanner scanner{[this] { return QStringList{linkPath}; }};
    LoggerLink link{state, shell, clock};
    LoggerConnection connection{state, link, scanner, view, messages, shell};
};

TEST_F(ReplugFixture, SlowReplugGoesOnlineAgain)
{
    view.autoCheck = false;
    connection.refreshPortList();
    connection.openLoggerPort(100, true, true);
    ASSERT_TRUE(state.Online);

    unplug();
    tick(); // the presence check fails: offline
    tick(); // the port has gone from the list
    EXPECT_FALSE(state.Online);
    EXPECT_TRUE(view.menuEntries.isEmpty());

    plugIn();
    // One tick is enough here: the port is back in the list, and the connection opens it without
    // the operator.
    tick();
    EXPECT_TRUE(state.Online);
    EXPECT_EQ(view.actions(),
              (QStringList{QStringLiteral("Online"), QStringLiteral("Offline"), QStringLiteral("Online")}));
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(ReplugFixture, QuickReplugGoesOnlineAgain)
{
    view.autoCheck = false;
    connection.refreshPortList();
    connection.openLoggerPort(100, true, true);
    ASSERT_TRUE(state.Online);

    unplug();
    plugIn(); // back before the next tick: the list looks the same
    // The open port still belongs to the old peer, though the path now leads to the new one. This
    // tick only finds the loss, and the next one opens the path afresh.
    tick();
    EXPECT_FALSE(state.Online);
    tick();
    EXPECT_TRUE(state.Online);
    EXPECT_EQ(view.actions(),
              (QStringList{QStringLiteral("Online"), QStringLiteral("Offline"), QStringLiteral("Online")}));
}

} // namespace
