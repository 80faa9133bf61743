#pragma once
// A scripted stand-in for the logger on the far end of a pseudo-terminal. The
// program under test opens the slave side with QSerialPort; a thread here
// reads the master side, cuts the byte stream into request frames and answers
// each one as the test's responder says. Header-only so the benchmarks can
// use it as well.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kvr::test {

class PtyPeer {
public:
    // One piece of the answer, sent after waiting delayMs.
    struct Chunk {
        QByteArray bytes;
        int delayMs = 0;
    };
    using Responder = std::function<std::vector<Chunk>(const QByteArray &frame)>;

    PtyPeer()
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            throw std::runtime_error("no pseudo-terminal");
        m_path = QString::fromLocal8Bit(::ptsname(m_master));
        // Keep a slave descriptor open for the whole test: without one the
        // master reads fail whenever the program closes its port.
        m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
        if (m_slave < 0)
            throw std::runtime_error("cannot open the slave side");
        termios tio{};
        ::tcgetattr(m_slave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
        m_thread = std::thread([this] { run(); });
    }

    ~PtyPeer()
    {
        stop();
        if (m_slave >= 0)
            ::close(m_slave);
    }

    PtyPeer(const PtyPeer &) = delete;
    PtyPeer &operator=(const PtyPeer &) = delete;

    QString path() const { return m_path; }

    void setResponder(Responder responder)
    {
        std::lock_guard lock(m_mutex);
        m_responder = std::move(responder);
    }

    // Bytes the logger sends without being asked (left over from earlier).
    void send(const QByteArray &bytes)
    {
        std::lock_guard lock(m_writeMutex);
        writeAll(bytes);
    }

    // The adapter is pulled out: the master side goes away.
    void unplug() { stop(); }

    QByteArray received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    std::vector<QByteArray> frames() const
    {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }
    void clearLog()
    {
        std::lock_guard lock(m_mutex);
        m_received.clear();
        m_frames.clear();
    }

    // Common answers.
    static QByteArray frameReply(char digit = '3', char letter = 'b')
    {
        return QByteArray("R", 1) + digit + letter;
    }
    static QByteArray ack() { return QByteArray("G", 1); }

private:
    void stop()
    {
        if (!m_running.exchange(false))
            return;
        if (m_thread.joinable())
            m_thread.join();
        std::lock_guard lock(m_writeMutex);
        ::close(m_master);
        m_master = -1;
    }

    void writeAll(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (m_master >= 0 && done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                return;
            done += n;
        }
    }

    void run()
    {
        QByteArray pending;
        while (m_running) {
            pollfd pfd{m_master, POLLIN, 0};
            if (::poll(&pfd, 1, 10) <= 0 || !(pfd.revents & POLLIN))
                continue;
            char buffer[4096];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            pending.append(buffer, n);
            {
                std::lock_guard lock(m_mutex);
                m_received.append(buffer, n);
            }
            answerFrames(pending);
        }
    }

    void answerFrames(QByteArray &pending)
    {
        for (;;) {
            // Resynchronise on the three lead bytes.
            while (!pending.isEmpty() && !pending.startsWith(QByteArray(3, '\x40')) &&
                   !QByteArray(3, '\x40').startsWith(pending))
                pending.remove(0, 1);
            if (pending.size() < 4)
                return;
            const int total = static_cast<uint8_t>(pending.at(3)) + 5;
            if (pending.size() < total)
                return;
            const QByteArray frame = pending.left(total);
            pending.remove(0, total);
            Responder responder;
            {
                std::lock_guard lock(m_mutex);
                m_frames.push_back(frame);
                responder = m_responder;
            }
            if (!responder)
                continue;
            for (const Chunk &chunk : responder(frame)) {
                if (chunk.delayMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(chunk.delayMs));
                std::lock_guard lock(m_writeMutex);
                writeAll(chunk.bytes);
            }
        }
    }

    int m_master = -1;
    int m_slave = -1;
    QString m_path;
    std::thread m_thread;
    std::atomic<bool> m_running{true};
    mutable std::mutex m_mutex;
    std::mutex m_writeMutex;
    Responder m_responder;
    QByteArray m_received;
    std::vector<QByteArray> m_frames;
};

} // namespace kvr::test
