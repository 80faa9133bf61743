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
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        path_ = QString::fromLocal8Bit(::ptsname(master_));
        // Keep a slave descriptor open for the whole test: without one the
        // master reads fail whenever the program closes its port.
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        if (slave_ < 0)
            throw std::runtime_error("cannot open the slave side");
        termios tio{};
        ::tcgetattr(slave_, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(slave_, TCSANOW, &tio);
        thread_ = std::thread([this] { run(); });
    }

    ~PtyPeer()
    {
        stop();
        if (slave_ >= 0)
            ::close(slave_);
    }

    PtyPeer(const PtyPeer &) = delete;
    PtyPeer &operator=(const PtyPeer &) = delete;

    QString path() const { return path_; }

    void setResponder(Responder responder)
    {
        std::lock_guard lock(mutex_);
        responder_ = std::move(responder);
    }

    // Bytes the logger sends without being asked (left over from earlier).
    void send(const QByteArray &bytes)
    {
        std::lock_guard lock(writeMutex_);
        writeAll(bytes);
    }

    // The adapter is pulled out: the master side goes away.
    void unplug() { stop(); }

    QByteArray received() const
    {
        std::lock_guard lock(mutex_);
        return received_;
    }
    std::vector<QByteArray> frames() const
    {
        std::lock_guard lock(mutex_);
        return frames_;
    }
    void clearLog()
    {
        std::lock_guard lock(mutex_);
        received_.clear();
        frames_.clear();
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
        if (!running_.exchange(false))
            return;
        if (thread_.joinable())
            thread_.join();
        std::lock_guard lock(writeMutex_);
        ::close(master_);
        master_ = -1;
    }

    void writeAll(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (master_ >= 0 && done < bytes.size()) {
            const ssize_t n = ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                return;
            done += n;
        }
    }

    void run()
    {
        QByteArray pending;
        while (running_) {
            pollfd pfd{master_, POLLIN, 0};
            if (::poll(&pfd, 1, 10) <= 0 || !(pfd.revents & POLLIN))
                continue;
            char buffer[4096];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            pending.append(buffer, n);
            {
                std::lock_guard lock(mutex_);
                received_.append(buffer, n);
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
                std::lock_guard lock(mutex_);
                frames_.push_back(frame);
                responder = responder_;
            }
            if (!responder)
                continue;
            for (const Chunk &chunk : responder(frame)) {
                if (chunk.delayMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(chunk.delayMs));
                std::lock_guard lock(writeMutex_);
                writeAll(chunk.bytes);
            }
        }
    }

    int master_ = -1;
    int slave_ = -1;
    QString path_;
    std::thread thread_;
    std::atomic<bool> running_{true};
    mutable std::mutex mutex_;
    std::mutex writeMutex_;
    Responder responder_;
    QByteArray received_;
    std::vector<QByteArray> frames_;
};

} // namespace kvr::test
