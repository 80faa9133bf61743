// Pacing of the answers: line speed, pauses between the parts of an answer,
// and no burst after the writer fell behind.
#include "OutputScheduler.h"

#include <gtest/gtest.h>

using namespace kvr::sim;

TEST(OutputScheduler, PacesBytesAtLineSpeed)
{
    OutputScheduler s(100.0); // 100 us a byte keeps the arithmetic plain
    s.enqueue({0, QByteArray(50, 'x')}, 0);
    EXPECT_EQ(s.due(0).size(), 1);
    EXPECT_EQ(s.due(999).size(), 10);
    s.consumed(10, 999);
    EXPECT_EQ(s.nextDueUs(), 1000);
    EXPECT_EQ(s.due(1000).size(), 1);
    EXPECT_EQ(s.due(3999).size(), 30);
    s.consumed(30, 3999);
    EXPECT_EQ(s.due(5000).size(), 10);
    s.consumed(10, 5000);
    EXPECT_TRUE(s.isEmpty());
}

TEST(OutputScheduler, PausesCountFromTheEndOfTheLastByte)
{
    OutputScheduler s(100.0);
    s.enqueue({0, QByteArray(10, 'a')}, 0);
    s.enqueue({5, QByteArray(2, 'b')}, 0); // 5 ms after 'a' has left the line
    s.consumed(s.due(900).size(), 900);    // last 'a' starts at 900, ends at 1000
    EXPECT_EQ(s.nextDueUs(), 6000);
    EXPECT_TRUE(s.due(5999).isEmpty());
    EXPECT_EQ(s.due(6000), QByteArrayLiteral("b"));

    // A chunk made while the line was idle waits from when it was made.
    OutputScheduler idle(100.0);
    idle.enqueue({0, QByteArrayLiteral("x")}, 0);
    idle.consumed(1, 0);
    idle.enqueue({3, QByteArrayLiteral("y")}, 50000);
    EXPECT_EQ(idle.nextDueUs(), 53000);
}

TEST(OutputScheduler, UnpacedSendsAtOnceButKeepsPauses)
{
    OutputScheduler s(0.0);
    s.enqueue({0, QByteArray(39202, 'u')}, 0);
    s.enqueue({0, QByteArray()}, 0); // a pause of nothing is skipped
    s.enqueue({150, QByteArrayLiteral("st")}, 0);
    EXPECT_EQ(s.due(0).size(), 39202);
    s.consumed(39202, 10);
    EXPECT_TRUE(s.due(149999).isEmpty());
    EXPECT_EQ(s.due(150010), QByteArrayLiteral("st"));
}

TEST(OutputScheduler, AWriterThatFellBehindDoesNotBurst)
{
    OutputScheduler s(100.0);
    s.enqueue({0, QByteArray(1000, 'x')}, 0);
    s.consumed(1, 0);
    // Nothing written for 50 ms: only 16 ms of line time goes at once (what
    // an adapter's packet timer would gather), then the line speed holds again.
    const qsizetype late = s.due(50000).size();
    EXPECT_LE(late, 161);
    s.consumed(late, 50000);
    EXPECT_EQ(s.due(51000).size(), 10);
}

TEST(OutputScheduler, PartialWritesContinueWhereTheyStopped)
{
    OutputScheduler s(0.0);
    s.enqueue({0, QByteArrayLiteral("abcdef")}, 0);
    s.consumed(2, 0);
    EXPECT_EQ(s.due(0), QByteArrayLiteral("cdef"));
    EXPECT_EQ(s.queuedBytes(), 4);
    s.clear();
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.nextDueUs(), -1);
}
