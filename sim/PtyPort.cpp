/*
 * Creates a pseudo-terminal pair in raw mode, moves bytes through its master end without blocking,
 * and keeps an optional symbolic link pointed at the slave's device path. open works in local
 * variables and stores the descriptors and the path once both ends are ready, so an earlier
 * failure closes just what it had opened. The link comes last because it needs the stored path,
 * and if it fails, close undoes the rest. Both transfers treat a full or empty terminal as a
 * normal result, not as an error.
 */
#include "PtyPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kvr::sim {

namespace {

// Reads errno, so it has to run before any cleanup call such as ::close, which may overwrite it.
QString lastError(const QString &what)
{
    return what + u": "_s + QString::fromLocal8Bit(std::strerror(errno));
}

bool makeRaw(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    // Without this the line discipline echoes and turns CR into NL.
    cfmakeraw(&t);
    // The speed is just what termios reports to a program that asks; the real pace is kept by
    // OutputScheduler.
    cfsetispeed(&t, B115200);
    cfsetospeed(&t, B115200);
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

} // namespace

bool PtyPort::open(QString *error)
{
    close();
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        *error = lastError(u"posix_openpt"_s);
        return false;
    }
    if (grantpt(master) != 0 || unlockpt(master) != 0) {
        *error = lastError(u"grantpt/unlockpt"_s);
        ::close(master);
        return false;
    }
    const char *name = ptsname(master);
    if (!name) {
        *error = lastError(u"ptsname"_s);
        ::close(master);
        return false;
    }
    const QString path = QString::fromLocal8Bit(name);
    const int slave = ::open(name, O_RDWR | O_NOCTTY);
    if (slave < 0) {
        *error = lastError(u"open "_s + path);
        ::close(master);
        return false;
    }
    if (!makeRaw(slave) || !makeRaw(master)) {
        *error = lastError(u"raw mode"_s);
        ::close(slave);
        ::close(master);
        return false;
    }
    // readAll loops until read reports EAGAIN, and on a blocking master that last read would stall
    // the event loop.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    m_master = master;
    m_slave = slave;
    m_slavePath = path;
    if (!m_linkPath.isEmpty() && !makeLink(error)) {
        close();
        return false;
    }
    return true;
}

bool PtyPort::makeLink(QString *error)
{
    const QByteArray link = QFile::encodeName(m_linkPath);
    QDir().mkpath(QFileInfo(m_linkPath).absolutePath()); // a fresh run folder is fine
    struct stat st {};
    if (lstat(link.constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        // Only a link of ours is ever replaced, never a file someone keeps there.
        *error = u"%1 exists and is not a symbolic link; not replacing it"_s.arg(m_linkPath);
        return false;
    }
    // Make the new link beside it and rename it over the old one, so the path
    // never points nowhere while a program looks it up.
    const QByteArray temp = link + QByteArrayLiteral(".new") + QByteArray::number(qint64(getpid()));
    ::unlink(temp.constData());
    if (::symlink(QFile::encodeName(m_slavePath).constData(), temp.constData()) != 0) {
        *error = lastError(u"symlink "_s + m_linkPath);
        return false;
    }
    if (::rename(temp.constData(), link.constData()) != 0) {
        *error = lastError(u"rename to "_s + m_linkPath);
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

void PtyPort::close()
{
    // An empty slave path means no terminal is open, so a repeated close leaves the link alone.
    // Another process may have pointed the link at its own device meanwhile, hence the comparison
    // before unlinking.
    if (!m_linkPath.isEmpty() && !m_slavePath.isEmpty()) {
        const QByteArray link = QFile::encodeName(m_linkPath);
        char target[4096];
        const ssize_t n = ::readlink(link.constData(), target, sizeof target - 1);
        if (n > 0 && QByteArray(target, n) == QFile::encodeName(m_slavePath))
            ::unlink(link.constData());
    }
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = m_slave = -1;
    m_slavePath.clear();
}

qsizetype PtyPort::write(QByteArrayView bytes)
{
    if (m_master < 0)
        return -1;
    const ssize_t n = ::write(m_master, bytes.data(), size_t(bytes.size()));
    if (n >= 0)
        return n;
    // Zero tells the caller to keep its bytes and try again, as SimHost::writeDue does after 2 ms.
    return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : -1;
}

QByteArray PtyPort::readAll(bool *failed)
{
    *failed = false;
    QByteArray all;
    char buf[4096];
    // A closed port gives an empty result with *failed still false.
    while (m_master >= 0) {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0) {
            all.append(buf, n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            break;
        // EIO cannot happen while we hold the slave; anything else is fatal for this pty.
        *failed = true;
        break;
    }
    // Bytes gathered before a failure are still returned, together with *failed.
    return all;
}

} // namespace kvr::sim
