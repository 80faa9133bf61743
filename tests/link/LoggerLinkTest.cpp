#include "link/LoggerLink.h"
#include "PtyPeer.h"
#include "app/AppState.h"
#include "app/Clock.h"
#include "support/FakeShell.h"

#include <gtest/gtest.h>

using namespace kvr;
using kvr::test::PtyPeer;

namespace {

class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        link.setPortFailureHandler([this] { ++failures; });
        link.setPortName(peer.path());
        ASSERT_TRUE(link.open());
    }

    AppState state;
    test::FakeShell shell;
    SystemClock clock;
    PtyPeer peer;
    LoggerLink link{state, shell, clock};
    int failures = 0;
};

TEST_F(LinkFixture, Experiment)
{
    peer.setResponder(
        [](const QByteArray &) { return std::vector<PtyPeer::Chunk>{{PtyPeer::frameReply()}}; });
    EXPECT_TRUE(link.sendFrame(QByteArray("\x01\x70", 2)));
    peer.unplug();
    EXPECT_FALSE(link.sendFrame(QByteArray("\x01\x70", 2)));
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(link.isOpen());
}

} // namespace
#include <QCoreApplication>
#include <QElapsedTimer>
namespace {
TEST_F(LinkFixture, ExperimentIdle)
{
    peer.unplug();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 100)
        QCoreApplication::processEvents();
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(link.isOpen());
}
TEST_F(LinkFixture, ExperimentSilent)
{
    state.Online = true;
    QElapsedTimer t;
    t.start();
    QByteArray reply;
    EXPECT_FALSE(link.sendLoggerCommand(QByteArray("\x01\x45", 2), reply, 2, 200, false));
    printf("silent took %lld ms, pumps %d\n", t.elapsed(), shell.pumps);
}
} // namespace
