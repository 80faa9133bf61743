// The kvr1-sim program itself, as the README starts it: first line, link,
// standard-input commands, quitting cleanly, and its command line.
#include "LineClient.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kvr::sim::test;

namespace {

// Starts the simulator executable as a child process and checks it from outside. The tests talk to
// it over two separate channels: text commands on standard input with answers on standard output,
// and protocol frames through a LineClient on the link. The device path is read first, because the
// link can be relied on only after that line. Each run then ends by a quit command, a signal or a
// bad argument, and the exit code is checked.
const QString program = QStringLiteral(KVR1_SIM_PROGRAM);

QString readLine(QProcess &p)
{
    // Spinning the event loop lets QProcess take in output and notice an exit. After ten seconds,
    // or when the child has ended, the caller gets whatever is there, possibly an empty string.
    spinUntil([&] { return p.canReadLine() || p.state() == QProcess::NotRunning; }, 10000);
    return QString::fromLocal8Bit(p.readLine()).trimmed();
}

QStringList readAnswer(QProcess &p)
{
    QStringList lines;
    for (;;) {
        const QString l = readLine(p);
        lines << l;
        // An empty line also ends the loop, otherwise a dead or silent child would keep it running
        // forever. The empty entry stays in the list, so a comparison with a lone "ok" fails.
        if (l.isEmpty() || l == QStringLiteral("ok") || l.startsWith(QStringLiteral("error: ")))
            return lines;
    }
}

} // namespace

TEST(Program, RunsOnALinkTakesCommandsAndQuitsCleanly)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("run/kvr1")); // its folder is made too
    QProcess p;
    p.start(program, {QStringLiteral("--link"), link, QStringLiteral("--rate"), QStringLiteral("20"),
                      QStringLiteral("--no-pace"), QStringLiteral("--op-scale"), QStringLiteral("0"),
                      QStringLiteral("--preload"), QStringLiteral("30"), QStringLiteral("--seed"),
                      QStringLiteral("4")});
    ASSERT_TRUE(p.waitForStarted());
    const QString device = readLine(p);
    EXPECT_TRUE(device.startsWith(QStringLiteral("/dev/pts/"))) << qPrintable(device);
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), device);

    LineClient line(link);
    ASSERT_TRUE(line.isOpen());
    EXPECT_EQ(line.transact(0x70, {}, 3), QByteArrayLiteral("R3b"));
    const QByteArray count = line.transact('E', {}, 6);
    ASSERT_EQ(count.size(), 6);
    // 30 preloaded events and the power-up make 31. It is a lower bound because --rate can add
    // events while the test runs.
    EXPECT_GE(quint8(count[4]) << 8 | quint8(count[5]), 31);
    const QByteArray reprogram = line.transact('r', QByteArray(1, '\0'), 4 + 3);
    // The length is given explicitly because the expected bytes contain zeros, where a plain C
    // string would end.
    EXPECT_EQ(reprogram, QByteArray("R3bG\x00\x00\x12", 7));

    p.write("series 5k\n");
    // Waiting for "ok" before the next frame fixes the order: standard input and the line are
    // independent, so the ping could otherwise overtake the series change.
    EXPECT_EQ(readAnswer(p), QStringList{QStringLiteral("ok")});
    EXPECT_EQ(line.transact(0x70, {}, 3), QByteArrayLiteral("R5k"));
    p.write("controllers\n");
    const QStringList controllers = readAnswer(p);
    // 16 lines of listing and the closing "ok".
    EXPECT_EQ(controllers.size(), 17);
    EXPECT_TRUE(controllers.first().contains(QStringLiteral("QDC2 series 3")));

    p.write("quit\n");
    EXPECT_EQ(readAnswer(p), QStringList{QStringLiteral("ok")});
    // The child may already have ended while readAnswer() spun the loop, and waitForFinished()
    // returns false for a process that is not running.
    ASSERT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink()) << "the link goes with the simulator";
}

TEST(Program, TerminatesCleanlyOnASignalWithStdinClosed)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("kvr1"));
    QProcess p;
    p.start(program, {QStringLiteral("--link"), link, QStringLiteral("--no-pace")});
    ASSERT_TRUE(p.waitForStarted());
    p.closeWriteChannel(); // end of input does not stop the logger
    // The text is not needed; waiting for it makes sure the link exists before it is opened.
    readLine(p);
    LineClient line(link);
    EXPECT_EQ(line.transact(0x70, {}, 3), QByteArrayLiteral("R3b"));
    p.terminate();
    ASSERT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(10000));
    // terminate() sends SIGTERM. Exit code 0 and the missing link show that the program handled
    // the signal and cleaned up.
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
}

TEST(Program, CommandLineHelpAndErrors)
{
    QProcess help;
    help.start(program, {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(10000));
    const QString text = QString::fromLocal8Bit(help.readAllStandardOutput());
    EXPECT_EQ(help.exitCode(), 0);
    for (const char *word : {"--link", "--control", "--rate", "--seed", "--preload", "--no-pace", "--fault",
                             "inject", "unplug", "replug", "quit"})
        EXPECT_TRUE(text.contains(QLatin1StringView(word))) << word;

    for (const QStringList &bad : {QStringList{QStringLiteral("--rate"), QStringLiteral("fast")},
                                   QStringList{QStringLiteral("--fault"), QStringLiteral("sparks")},
                                   QStringList{QStringLiteral("--series"), QStringLiteral("3B")},
                                   QStringList{QStringLiteral("--bogus")}}) {
        QProcess p;
        p.start(program, bad);
        // A program that accepted the bad argument would keep running, so the time limit turns
        // that into a failure.
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2) << qPrintable(bad.join(u' '));
    }
}
