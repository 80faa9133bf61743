#include "common/SystemFileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace kvr {

FileOps &FileOps::system()
{
    static SystemFileOps ops;
    return ops;
}

bool SystemFileOps::readAll(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool SystemFileOps::exists(const QString &path)
{
    return QFileInfo::exists(path);
}

qint64 SystemFileOps::size(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir() ? info.size() : -1;
}

bool SystemFileOps::makeFolder(const QString &path)
{
    return QDir().mkpath(path);
}

bool SystemFileOps::append(const QString &path, const QByteArray &bytes, bool *created)
{
    // Unbuffered: what a failed write left over must not go out later,
    // behind the cut below or at close.
    QFile file(path);
    const bool existed = QFileInfo::exists(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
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
    QFile file(path);
    return file.resize(size);
}

bool SystemFileOps::create(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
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
    return file.open(QIODevice::ReadOnly) && ::fdatasync(file.handle()) == 0;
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
