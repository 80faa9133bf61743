#pragma once
#include <QDir>
#include <QString>

namespace kvr {

// The lock file in a data folder: whoever holds it (the window or the
// unattended collector) is the one program that writes the folder's files
// and opens the logger's port.
struct FolderLock {
    static constexpr const char *Key = "OSTREL-CALVEX-KVR-SOFTWARE-MUTEX-FLAG";
    static QString path(const QString &folder)
    {
        return QDir(folder).filePath(QString::fromLatin1(Key) + QStringLiteral(".lock"));
    }
};

} // namespace kvr
