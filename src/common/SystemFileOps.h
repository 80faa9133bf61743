#pragma once
#include "common/FileOps.h"

namespace kvr {

// FileOps on the real file system.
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
