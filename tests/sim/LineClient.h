#pragma once
// The program's end of the line in the tests: a raw termios port on the
// simulator's pseudo-terminal. Waiting keeps the Qt event loop turning, so
// a simulator living in the test process answers too.
#include "FrameParser.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace kvr::sim::test {

class LineClient {
public:
    LineClient() = default;
    explicit LineClient(const QString &path) { open(path); }
    ~LineClient() { close(); }
    LineClient(const LineClient &) = delete;
    LineClient &operator=(const LineClient &) = delete;

    bool open(const QString &path)
    {
        close();
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0)
            return false;
        termios t{};
        tcgetattr(m_fd, &t);
        cfmakeraw(&t);
        cfsetspeed(&t, B115200);
        tcsetattr(m_fd, TCSANOW, &t);
        return true;
    }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    bool isOpen() const { return m_fd >= 0; }

    void write(const QByteArray &bytes)
    {
        [[maybe_unused]] auto n = ::write(m_fd, bytes.constData(), size_t(bytes.size()));
    }

    // Reads until n bytes came, the line failed, or the guard time ran out
    // (a guard against hanging, not a measurement).
    QByteArray read(qsizetype n, int guardMs = 5000)
    {
        QByteArray got;
        QDeadlineTimer deadline(guardMs);
        while (got.size() < n && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 2) <= 0)
                continue;
            if (p.revents & (POLLHUP | POLLERR)) {
                m_hungUp = true;
                break;
            }
            char buf[65536];
            const ssize_t r = ::read(m_fd, buf, sizeof buf);
            if (r > 0)
                got.append(buf, r);
            else if (r < 0 && errno != EAGAIN) {
                m_hungUp = true;
                break;
            }
        }
        return got;
    }
    // Whatever arrives within the time given (for "nothing comes" checks).
    QByteArray readFor(int ms) { return read(1 << 20, ms); }

    QByteArray transact(quint8 code, const QByteArray &payload, qsizetype answerSize)
    {
        write(FrameParser::build(code, payload));
        return read(answerSize);
    }
    bool hungUp() const { return m_hungUp; }

private:
    int m_fd = -1;
    bool m_hungUp = false;
};

// Runs the event loop until the condition holds or the guard time runs out.
template <typename Condition> bool spinUntil(Condition done, int guardMs = 5000)
{
    QDeadlineTimer deadline(guardMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace kvr::sim::test
