// The simulator on a real pseudo-terminal, in this process: device path
// and link, whole transactions over the line, unplug and replug at the same
// link path, and the control socket.
#include "LineClient.h"
#include "SimHost.h"

#include <QDir>
#include <QFileInfo>
#include <QSerialPort>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>

using namespace kvr::sim;
using namespace kvr::sim::test;

namespace {

// Runs a SimHost inside the test process and reaches it through real system interfaces: the
// pseudo-terminal behind the link, the control socket and a QSerialPort. SetUp() only fills in the
// options; each test may change them and then calls start(), which creates the host and collects
// its printed lines. Host and client share one event loop, so every wait has to keep that loop
// turning or the simulator could not answer. The link and socket live in a temporary folder that
// outlasts the host.
class PtyLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        options.link = dir.filePath(QStringLiteral("kvr1"));
        options.control = dir.filePath(QStringLiteral("control"));
        options.pace = false;
        options.operationScale = 0;
        options.readStdin = false;
    }
    void start()
    {
        host = std::make_unique<SimHost>(options);
        // Set before the host starts, because the first printed line, the device path, is itself
        // under test.
        host->setPrinter([this](const QString &line) { printed << line; });
        QString error;
        ASSERT_TRUE(host->start(&error)) << qPrintable(error);
    }
    QString linkTarget() const { return QFileInfo(options.link).symLinkTarget(); }

    QTemporaryDir dir;
    SimOptions options;
    std::unique_ptr<SimHost> host;
    QStringList printed;
};

// Sends one command line to the control socket and returns the answer up to its final "ok" or an
// error. The result is empty if the connection fails, and whatever had arrived if the guard time
// runs out.
QByteArray ask(const QString &socketPath, const QByteArray &line)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(socketPath);
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
    // This works although the host cannot run meanwhile: the kernel queues the connection on the
    // listening socket, and the host accepts it once the loop below turns.
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return {};
    }
    [[maybe_unused]] auto n = ::write(fd, line.constData(), size_t(line.size()));
    QByteArray answer;
    spinUntil([&] {
        pollfd p{fd, POLLIN, 0};
        // Polling for one millisecond at a time returns control to the event loop. A blocking read
        // would wait for an answer that the same thread still has to produce.
        if (::poll(&p, 1, 1) > 0) {
            char buf[4096];
            const ssize_t r = ::read(fd, buf, sizeof buf);
            if (r > 0)
                answer.append(buf, r);
        }
        // "ok" counts only at the end, since listing lines may come before it.
        return answer.endsWith("ok\n") || answer.contains("error: ");
    });
    ::close(fd);
    return answer;
}

} // namespace

TEST_F(PtyLine, PrintsTheDeviceFirstAndLinksToIt)
{
    start();
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_TRUE(printed.first().startsWith(QStringLiteral("/dev/pts/")));
    EXPECT_EQ(printed.first(), host->devicePath());
    EXPECT_EQ(linkTarget(), host->devicePath());

    LineClient line(options.link);
    ASSERT_TRUE(line.isOpen());
    EXPECT_EQ(line.transact(0x70, {}, 3), QByteArrayLiteral("R3b"));
    // Raw mode on both sides: CR and NL pass unchanged, nothing echoes back.
    const QByteArray status = line.transact(0x40, {}, 4 + 15);
    EXPECT_EQ(status.size(), 19);
    // An echo of the request, or any surplus byte, would turn up here.
    EXPECT_TRUE(line.readFor(50).isEmpty());
    const QByteArray users = line.transact('B', {}, 4 + 39202);
    EXPECT_EQ(users.size(), 4 + 39202);
    // 800 records of 49 bytes; the last two bytes of the answer are the checksum and are left out.
    EXPECT_EQ(users.mid(4, 39200), host->device().site().allUsers());
}

TEST_F(PtyLine, ALinkAlreadyThereIsReplacedButAFileIsNot)
{
    // The link points nowhere on purpose, like one left behind by a simulator that is gone.
    QFile::link(QStringLiteral("/nonexistent"), options.link);
    start();
    EXPECT_EQ(linkTarget(), host->devicePath());
    host.reset();
    EXPECT_FALSE(QFileInfo::exists(options.link)) << "the link goes with the simulator";

    QFile file(options.link);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Same options, but an ordinary file now sits at the link path. The start must fail and leave
    // that file in place.
    SimHost other(options);
    other.setPrinter([](const QString &) {});
    QString error;
    EXPECT_FALSE(other.start(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("not a symbolic link"))) << qPrintable(error);
    EXPECT_TRUE(QFileInfo(options.link).isFile());
}

TEST_F(PtyLine, UnplugAndReplugAtTheSameLinkPath)
{
    start();
    LineClient line(options.link);
    ASSERT_EQ(line.transact(0x70, {}, 3), QByteArrayLiteral("R3b"));
    const QString before = host->devicePath();

    EXPECT_EQ(host->runCommand(QStringLiteral("unplug")), QStringList{QStringLiteral("ok")});
    EXPECT_FALSE(host->isPlugged());
    // Both checks are needed: exists() follows the link and would also report a dangling one as
    // absent, while isSymLink() looks at the link itself.
    EXPECT_FALSE(QFileInfo::exists(options.link) || QFileInfo(options.link).isSymLink());
    line.write(FrameParser::build(0x70));
    // The read ends early on the hang-up, which is what sets hungUp() for the next check.
    EXPECT_TRUE(line.readFor(100).isEmpty());
    EXPECT_TRUE(line.hungUp()) << "the program's port sees the adapter go";

    const QStringList answer = host->runCommand(QStringLiteral("replug"));
    ASSERT_EQ(answer.last(), QStringLiteral("ok"));
    // The first client still holds the old terminal open, so its number cannot be handed out again
    // and the paths must differ.
    EXPECT_NE(host->devicePath(), before) << "a new pseudo-terminal";
    EXPECT_EQ(linkTarget(), host->devicePath());
    // A new client is needed, as the old descriptor stays tied to the terminal that went away.
    LineClient again(options.link);
    EXPECT_EQ(again.transact(0x70, {}, 3), QByteArrayLiteral("R3b"));
    EXPECT_TRUE(printed.contains(QStringLiteral("unplugged")));
    EXPECT_TRUE(printed.last().startsWith(QStringLiteral("plugged in at /dev/pts/")));
}

TEST_F(PtyLine, UnplugFaultComesBackByItself)
{
    // Added before start(), which hands the options to the host.
    options.faults << QStringLiteral("unplug=200");
    start();
    LineClient line(options.link);
    line.write(FrameParser::build(0x70));
    EXPECT_TRUE(line.readFor(100).isEmpty());
    // isPlugged() alone would also be true before the fault struck. The last printed line settles
    // it: at first it is the bare device path, then "unplugged", and it starts with "plugged" only
    // after the return.
    ASSERT_TRUE(
        spinUntil([&] { return host->isPlugged() && printed.last().startsWith(QStringLiteral("plugged")); }));
    LineClient again(options.link);
    EXPECT_EQ(again.transact(0x70, {}, 3), QByteArrayLiteral("R3b"));
}

TEST_F(PtyLine, PacedAnswersArriveWhole)
{
    options.pace = true;
    start();
    LineClient line(options.link);
    // Preloaded after the start, so the power-up event is already stored and the count becomes
    // 251, or 00 FB.
    host->device().preload(250, 0);
    const QByteArray count = line.transact('E', {}, 6);
    EXPECT_EQ(count.mid(4), QByteArray("\x00\xfb", 2)); // 250 and the power-up
    // One block carries at most 100 of the waiting events: 4 bytes of reply, 2 of length, 100
    // records of 10 bytes and 2 of checksum make 1008.
    const QByteArray block = line.transact('F', {}, 4 + 2 + 1000 + 2);
    EXPECT_EQ(block.size(), 1008);
}

TEST_F(PtyLine, ControlSocketAnswersLineCommands)
{
    start();
    EXPECT_TRUE(QFileInfo(options.control).permission(QFileDevice::ReadOwner));
    EXPECT_FALSE(QFileInfo(options.control).permission(QFileDevice::ReadOther));
    const QByteArray status = ask(options.control, "status\n");
    EXPECT_TRUE(status.startsWith("plugged in at /dev/pts/")) << status.constData();
    EXPECT_TRUE(status.endsWith("ok\n"));
    EXPECT_TRUE(ask(options.control, "bogus\n").startsWith("error: unknown command"));

    EXPECT_TRUE(ask(options.control, "inject f0 ff 00 00 00 00 00 00 00 00\n").endsWith("ok\n"));
    EXPECT_TRUE(ask(options.control, "inject egress ctrl=3 door=2\n").endsWith("ok\n"));
    LineClient line(options.link);
    const QByteArray count = line.transact('E', {}, 6);
    // The power-up and the two injected events, one given as raw bytes and one by name.
    EXPECT_EQ(count.mid(4), QByteArray("\x00\x03", 2));
    EXPECT_TRUE(ask(options.control, "fault noreply\n").endsWith("ok\n"));
    line.write(FrameParser::build(0x70));
    EXPECT_TRUE(line.readFor(100).isEmpty());
    // The fault used itself up on the frame before, so this ping is answered again.
    EXPECT_EQ(line.transact(0x70, {}, 3), QByteArrayLiteral("R3b"));
}

TEST_F(PtyLine, ASerialPortOpensTheLinkLikeAnAdapter)
{
    start();
    QSerialPort port;
    port.setPortName(options.link);
    ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << qPrintable(port.errorString());
    port.setBaudRate(QSerialPort::Baud115200);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    port.write(FrameParser::build('J', QByteArray(1, '\x03')));
    QByteArray answer;
    // waitForReadyRead() may deliver the answer in pieces, so they are gathered until the 4 reply
    // bytes and 116 data bytes are in.
    spinUntil([&] {
        port.waitForReadyRead(5);
        answer += port.readAll();
        return answer.size() >= 4 + 116;
    });
    EXPECT_EQ(answer.left(4), QByteArrayLiteral("R3bG"));
    // The record is 114 bytes; the two after it are the checksum.
    EXPECT_EQ(answer.mid(4, 114), host->device().site().controllerRecord(3));
    port.close();
    // Closing the port leaves the device in place for the next open.
    EXPECT_TRUE(port.open(QIODevice::ReadWrite)) << qPrintable(port.errorString());
}
