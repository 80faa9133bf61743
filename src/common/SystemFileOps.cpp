#include "common/SystemFileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kvr {

namespace {

#ifndef Q_OS_WIN
// The folder of `path` opened without following a link in its last name;
// `name` is what is left, the file's own name. -1 when refused.
int openFolderOf(const QString &path, QByteArray &name)
{
    QByteArray native = QFile::encodeName(path);
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    const qsizetype slash = native.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : native.left(slash);
    name = native.mid(slash + 1);
    if (name.isEmpty()) {
        errno = EISDIR;
        return -1;
    }
#ifdef O_PATH
    return ::open(folder.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
#else
    return ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
#endif
}

// What is at `path` itself, a link not followed, nor one in place of its folder.
bool statNoFollow(const QString &path, struct stat &info)
{
    QByteArray name;
    const int dir = openFolderOf(path, name);
    if (dir < 0)
        return false;
    const bool found = ::fstatat(dir, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    ::close(dir);
    return found;
}

// Opens a regular file without following a symbolic link, neither in its
// own name nor in the name of the folder it lies in. The data folder may be
// shared by a group: a link one account puts in place of a file (or of
// logs/) must not make another account's program read, cut or overwrite
// the file the link points at. A FIFO or device is refused too (a FIFO
// would block the open). -1 with errno set when refused.
int openNoFollow(const QString &path, int flags)
{
    QByteArray name;
    const int dir = openFolderOf(path, name);
    if (dir < 0)
        return -1;
    const int fd = ::openat(dir, name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    ::close(dir);
    if (fd < 0)
        return -1;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status != -1)
        (void)::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}
#endif

// `file` opened on `path`: `flags` are the open(2) flags that go with `mode`.
bool openFile(QFile &file, const QString &path, [[maybe_unused]] int flags, QIODevice::OpenMode mode)
{
#ifdef Q_OS_WIN
    file.setFileName(path);
    return file.open(mode);
#else
    const int fd = openNoFollow(path, flags);
    if (fd < 0)
        return false;
    if (file.open(fd, mode, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
#endif
}

} // namespace

FileOps &FileOps::system()
{
    static SystemFileOps ops;
    return ops;
}

bool SystemFileOps::readAll(const QString &path, QByteArray &bytes)
{
    QFile file;
#ifdef Q_OS_WIN
    if (QFileInfo(path).isDir())
        return false;
#endif
    if (!openFile(file, path, O_RDONLY, QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool SystemFileOps::exists(const QString &path)
{
#ifdef Q_OS_WIN
    return QFileInfo::exists(path);
#else
    // A link counts as something there, wherever it points.
    struct stat info = {};
    return statNoFollow(path, info);
#endif
}

qint64 SystemFileOps::size(const QString &path)
{
#ifdef Q_OS_WIN
    const QFileInfo info(path);
    return info.exists() && !info.isDir() ? info.size() : -1;
#else
    struct stat info = {};
    if (!statNoFollow(path, info) || !S_ISREG(info.st_mode))
        return -1;
    return qint64(info.st_size);
#endif
}

bool SystemFileOps::makeFolder(const QString &path)
{
    return QDir().mkpath(path);
}

bool SystemFileOps::append(const QString &path, const QByteArray &bytes, bool *created)
{
    // Unbuffered: what a failed write left over must not go out later,
    // behind the cut below or at close.
    QFile file;
    const bool existed = exists(path);
    if (!openFile(file, path, O_WRONLY | O_APPEND | O_CREAT,
                  QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    if (created)
        *created = !existed;
    const qint64 before = file.size();
    if (file.write(bytes) != bytes.size()) {
        // A full disk: the file keeps ending where it did.
        (void)file.resize(before);
        return false;
    }
    file.close();
    return file.error() == QFileDevice::NoError;
}

bool SystemFileOps::truncate(const QString &path, qint64 size)
{
    QFile file;
    return openFile(file, path, O_WRONLY, QIODevice::WriteOnly) && file.resize(size);
}

bool SystemFileOps::create(const QString &path, const QByteArray &bytes)
{
    QFile file;
    if (!openFile(file, path, O_WRONLY | O_CREAT | O_TRUNC,
                  QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

bool SystemFileOps::syncFile(const QString &path)
{
    QFile file(path);
#ifdef Q_OS_WIN
    return file.open(QIODevice::ReadWrite) && _commit(file.handle()) == 0;
#else
    // Any descriptor of the file will do: the sync is of the file itself.
    return openFile(file, path, O_RDONLY, QIODevice::ReadOnly) && ::fdatasync(file.handle()) == 0;
#endif
}

bool SystemFileOps::syncFolder(const QString &path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return true; // NTFS keeps its folder entries with its own journal
#else
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
#endif
}

bool SystemFileOps::rename(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

} // namespace kvr
