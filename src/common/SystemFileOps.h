#pragma once
#include "common/FileOps.h"

namespace kvr {

// FileOps on the real file system. On Unix no symbolic link is followed,
// neither in a file's own name nor in the name of its folder, and only
// regular files are opened: a link counts as something there (exists) but
// has no size, cannot be read and is not written through.
class SystemFileOps : public FileOps {
public:
    bool readAll(const QString &path, QByteArray &bytes) override;
    bool exists(const QString &path) override;
    qint64 size(const QString &path) override;
    bool makeFolder(const QString &path) override;
    bool append(const QString &path, const QByteArray &bytes, bool *created) override;
    bool truncate(const QString &path, qint64 size) override;
    bool create(const QString &path, const QByteArray &bytes) override;
    bool syncFile(const QString &path) override;
    bool syncFolder(const QString &path) override;
    bool rename(const QString &from, const QString &to) override;
};

} // namespace kvr
