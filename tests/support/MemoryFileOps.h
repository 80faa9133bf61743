#pragma once
#include "common/FileOps.h"

#include <QList>
#include <QMap>
#include <QSet>

#include <functional>

namespace kvr::test {

// A file system in memory that records every operation that changes it,
// in order, so that the states a power cut may leave can be built from the
// record. `failAppend` makes an append fail (a full disk: nothing written).
class MemoryFileOps : public FileOps {
public:
    enum class Kind { Append, Truncate, Create, SyncFile, SyncFolder, Rename, MakeFolder, Mark };
    struct Op {
        Kind kind;
        QString path;
        QString to;       // Rename
        QByteArray bytes; // Append, Create
        qint64 size = 0;  // Truncate; Mark: the caller's number
    };

    static QString folderOf(const QString &path)
    {
        const qsizetype slash = trimmed(path).lastIndexOf(u'/');
        return slash <= 0 ? QStringLiteral("/") : trimmed(path).left(slash);
    }
    static QString trimmed(const QString &path)
    {
        return path.size() > 1 && path.endsWith(u'/') ? path.chopped(1) : path;
    }

    bool readAll(const QString &path, QByteArray &bytes) override
    {
        const auto it = files.constFind(path);
        if (it == files.constEnd() || unreadable.contains(path))
            return false;
        bytes = *it;
        return true;
    }
    bool exists(const QString &path) override
    {
        return files.contains(path) || folders.contains(trimmed(path));
    }
    qint64 size(const QString &path) override { return files.contains(path) ? files.value(path).size() : -1; }
    bool makeFolder(const QString &path) override
    {
        QString f = trimmed(path);
        if (files.contains(f))
            return false;
        while (!folders.contains(f) && f != QStringLiteral("/")) {
            folders.insert(f);
            record({Kind::MakeFolder, f, {}, {}, 0});
            f = folderOf(f);
        }
        return true;
    }
    bool append(const QString &path, const QByteArray &bytes, bool *created) override
    {
        if (!folders.contains(folderOf(path)) || folders.contains(trimmed(path)))
            return false;
        Op op{Kind::Append, path, {}, bytes, 0};
        if (failAppend && failAppend(op))
            return false;
        if (created)
            *created = !files.contains(path);
        files[path].append(bytes);
        record(op);
        return true;
    }
    bool truncate(const QString &path, qint64 size) override
    {
        if (!files.contains(path))
            return false;
        files[path].truncate(size);
        record({Kind::Truncate, path, {}, {}, size});
        return true;
    }
    bool create(const QString &path, const QByteArray &bytes) override
    {
        if (!folders.contains(folderOf(path)) || folders.contains(trimmed(path)))
            return false;
        files[path] = bytes;
        record({Kind::Create, path, {}, bytes, 0});
        return true;
    }
    bool syncFile(const QString &path) override
    {
        if (!files.contains(path))
            return false;
        record({Kind::SyncFile, path, {}, {}, 0});
        return true;
    }
    bool syncFolder(const QString &path) override
    {
        if (!folders.contains(trimmed(path)))
            return false;
        record({Kind::SyncFolder, trimmed(path), {}, {}, 0});
        return true;
    }
    bool rename(const QString &from, const QString &to) override
    {
        if (!files.contains(from) || folders.contains(trimmed(to)))
            return false;
        files[to] = files.take(from);
        record({Kind::Rename, from, to, {}, 0});
        return true;
    }
    // A note of the caller's in the record (for example "'G' sent").
    void mark(qint64 number) { record({Kind::Mark, {}, {}, {}, number}); }

    QMap<QString, QByteArray> files;
    QSet<QString> folders;
    QSet<QString> unreadable;
    QList<Op> ops;
    bool recording = true;
    std::function<bool(const Op &)> failAppend;

private:
    void record(const Op &op)
    {
        if (recording)
            ops.append(op);
    }
};

} // namespace kvr::test
