/*
 * Serves line commands over a unix-domain stream socket from the Qt event loop. listen() claims
 * the path, accept() registers peers running as the same user, readFrom() cuts input into lines,
 * runs the handler and queues its answers, and flush() sends what the peer will take. Clients live
 * in a map keyed by descriptor; the notifier callbacks carry only that number, so each looks its
 * client up afresh and does nothing once drop() has erased it.
 */
#include "ControlSocket.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kvr::sim {

namespace {
// Bounds the unfinished line left once the complete ones are taken out; a slightly longer line
// that arrives with its newline is still handled.
constexpr qsizetype MaxLine = 4096;
constexpr qsizetype MaxPendingOutput = 4 * 1024 * 1024;
} // namespace

struct ControlSocket::Client {
    int fd = -1;
    QSocketNotifier *reader = nullptr;
    QSocketNotifier *writer = nullptr;
    QByteArray input;
    QByteArray output;
    // Set when the peer stops sending or the read fails; the client then stays only until its
    // queued output is gone.
    bool closing = false;
};

ControlSocket::ControlSocket(QObject *parent) : QObject(parent)
{
}

ControlSocket::~ControlSocket()
{
    close();
}

bool ControlSocket::listen(const QString &path, QString *error)
{
    close();
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un addr{};
    // A name that exactly fills sun_path is refused too, so a zero byte from the cleared addr
    // always follows the copied name.
    if (name.size() >= qsizetype(sizeof addr.sun_path)) {
        *error = u"control socket path too long: %1"_s.arg(path);
        return false;
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));

    struct stat st {};
    if (lstat(name.constData(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            *error = u"%1 exists and is not a socket; not replacing it"_s.arg(path);
            return false;
        }
        // A socket left by a simulator that died may go; a live one may not.
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool live =
            probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
        if (probe >= 0)
            ::close(probe);
        if (live) {
            *error = u"another simulator listens on %1"_s.arg(path);
            return false;
        }
        ::unlink(name.constData());
    }
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const mode_t oldMask = umask(0077); // owner only from the first moment
    const bool bound =
        m_listener >= 0 && ::bind(m_listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    // The umask belongs to the whole process, so it goes back at once, whether or not bind worked.
    umask(oldMask);
    if (!bound || ::listen(m_listener, 8) != 0) {
        *error = u"control socket %1: %2"_s.arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        if (m_listener >= 0)
            ::close(m_listener);
        m_listener = -1;
        return false;
    }
    m_path = path;
    m_acceptNotifier = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this, [this] { accept(); });
    return true;
}

void ControlSocket::close()
{
    // Let answers already made reach their clients (a "quit" wants its "ok").
    for (auto &[fd, client] : m_clients) {
        pollfd p{fd, POLLOUT, 0};
        // Each wait is capped at 200 ms, so a client that has stopped reading costs one such wait
        // and then loses the rest.
        while (!client->output.isEmpty() && ::poll(&p, 1, 200) > 0) {
            const ssize_t n =
                ::send(fd, client->output.constData(), size_t(client->output.size()), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            client->output.remove(0, n);
        }
    }
    while (!m_clients.empty())
        drop(m_clients.begin()->first);
    delete m_acceptNotifier;
    m_acceptNotifier = nullptr;
    // The path is unlinked only while a listener is held; after a refused listen() the file there
    // belongs to someone else and must stay.
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
        ::unlink(QFile::encodeName(m_path).constData());
    }
    m_path.clear();
}

void ControlSocket::accept()
{
    // One activation may stand for several waiting connections; the non-blocking listener ends the
    // loop by failing when none is left.
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        ucred peer{};
        socklen_t len = sizeof peer;
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != geteuid()) {
            ::close(fd);
            continue;
        }
        auto client = std::make_unique<Client>();
        client->fd = fd;
        client->reader = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        client->writer = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        // An idle socket is nearly always writable, so this notifier would fire without end if it
        // were on while nothing is queued.
        client->writer->setEnabled(false);
        connect(client->reader, &QSocketNotifier::activated, this, [this, fd] { readFrom(fd); });
        connect(client->writer, &QSocketNotifier::activated, this, [this, fd] { flush(fd); });
        m_clients[fd] = std::move(client);
    }
}

void ControlSocket::readFrom(int fd)
{
    auto it = m_clients.find(fd);
    if (it == m_clients.end())
        return;
    Client &c = *it->second;
    char buf[4096];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // Zero means the peer has finished sending, but it may still be reading, so queued answers
    // keep the client until flush() has sent them.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        c.closing = true;
        c.reader->setEnabled(false);
        if (c.output.isEmpty())
            drop(fd);
        return;
    }
    if (n < 0)
        return;
    c.input.append(buf, n);
    qsizetype nl;
    while ((nl = c.input.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(c.input.left(nl)).trimmed();
        // The line leaves the buffer before the handler runs, since c may no longer exist
        // afterwards. Input "a\nb" runs "a" and keeps "b" for the next read.
        c.input.remove(0, nl + 1);
        if (line.isEmpty() || !m_handler)
            continue;
        const QStringList answer = m_handler(line);
        // The handler may have closed us (quit) or this client.
        if (m_clients.find(fd) == m_clients.end())
            return;
        for (const QString &l : answer)
            c.output += l.toUtf8() + '\n';
    }
    if (c.input.size() > MaxLine || c.output.size() > MaxPendingOutput) {
        drop(fd);
        return;
    }
    flush(fd);
}

void ControlSocket::flush(int fd)
{
    auto it = m_clients.find(fd);
    if (it == m_clients.end())
        return;
    Client &c = *it->second;
    while (!c.output.isEmpty()) {
        const ssize_t n = ::send(fd, c.output.constData(), size_t(c.output.size()), MSG_NOSIGNAL);
        if (n > 0) {
            c.output.remove(0, n);
            continue;
        }
        // A full socket buffer is no failure: the rest stays queued, and the write notifier
        // enabled below calls back when there is room.
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            break;
        drop(fd);
        return;
    }
    c.writer->setEnabled(!c.output.isEmpty());
    if (c.output.isEmpty() && c.closing)
        drop(fd);
}

void ControlSocket::drop(int fd)
{
    auto it = m_clients.find(fd);
    if (it == m_clients.end())
        return;
    // Notifiers stop before the descriptor they watch closes; they may be
    // the sender of the signal that got us here, so they go later.
    for (QSocketNotifier *n : {it->second->reader, it->second->writer}) {
        n->setEnabled(false);
        n->deleteLater();
    }
    ::close(fd);
    m_clients.erase(it);
}

} // namespace kvr::sim
