#pragma once
#include "common/FileOps.h"

#include <QList>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <functional>

namespace kvr::test {

// A file system in memory that records every operation that changes it,
// in order, so that the states a power cut may leave can be built from the
// record. `failAppend` makes an append fail (a full disk: nothing written).
//
// `failSync` makes a file's sync fail (a failing disk, a share out of
// quota), as Linux does it: what was written since the file's last good
// sync still reads back, but the pages that could not be written are taken
// as clean, so no later sync brings those bytes to the disk; only bytes
// written anew over them (after a truncation) get there. `durable` is what
// the disk itself holds of each file (folders' entries taken as kept);
// `afterReboot()` is the file system a restart of the machine finds.
class MemoryFileOps : public FileOps {
public:
    enum class Kind { Append, Truncate, Create, SyncFile, SyncFolder, Rename, MakeFolder, Mark, SyncFailed };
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
        clipDropped(path, size);
        record({Kind::Truncate, path, {}, {}, size});
        return true;
    }
    bool create(const QString &path, const QByteArray &bytes) override
    {
        if (!folders.contains(folderOf(path)) || folders.contains(trimmed(path)))
            return false;
        files[path] = bytes;
        dropped.remove(path);
        record({Kind::Create, path, {}, bytes, 0});
        return true;
    }
    bool syncFile(const QString &path) override
    {
        if (!files.contains(path))
            return false;
        if (failSync && failSync(path)) {
            // From what the disk held to the end: never written now.
            const qint64 from = std::min<qint64>(durable.value(path).size(), files.value(path).size());
            const auto was = dropped.constFind(path);
            const Range range{was == dropped.constEnd() ? from : std::min(from, was->first),
                              qint64(files.value(path).size())};
            if (range.first < range.second)
                dropped[path] = range;
            record({Kind::SyncFailed, path, {}, {}, 0});
            return false;
        }
        durable[path] = syncedContent(files.value(path), dropped.value(path, {0, 0}));
        record({Kind::SyncFile, path, {}, {}, 0});
        return true;
    }
    // Fails the sync of the files whose path contains `part`: `times` times,
    // or always (-1).
    void failSyncOf(const QString &part, int times = -1)
    {
        failSync = [part, times, count = 0](const QString &path) mutable {
            if (!path.contains(part) || (times >= 0 && count >= times))
                return false;
            ++count;
            return true;
        };
    }
    // Fails every n-th sync of the files whose path contains `part`.
    void failEverySyncOf(const QString &part, int n)
    {
        failSync = [part, n, count = 0](const QString &path) mutable {
            return path.contains(part) && ++count % n == 0;
        };
    }
    // What a sync keeps of `now` when the bytes of `dropped` were given up
    // by an earlier failed sync: zeros there (blocks never written).
    using Range = QPair<qint64, qint64>;
    static QByteArray syncedContent(QByteArray now, Range dropped)
    {
        for (qint64 at = dropped.first; at < std::min<qint64>(dropped.second, now.size()); ++at)
            now[at] = '\0';
        return now;
    }
    // Everything there now is on the disk (the state a test starts from).
    void settle()
    {
        durable = files;
        dropped.clear();
    }
    // The files as the disk itself holds them.
    QMap<QString, QByteArray> afterReboot() const
    {
        QMap<QString, QByteArray> disk;
        for (auto it = files.constBegin(); it != files.constEnd(); ++it)
            disk[it.key()] = durable.value(it.key());
        return disk;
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
        durable[to] = durable.take(from);
        if (dropped.contains(from))
            dropped[to] = dropped.take(from);
        else
            dropped.remove(to);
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
    std::function<bool(const QString &)> failSync;
    QMap<QString, QByteArray> durable;
    QMap<QString, Range> dropped; // bytes a failed sync gave up, while still there

private:
    void clipDropped(const QString &path, qint64 size)
    {
        const auto it = dropped.find(path);
        if (it == dropped.end())
            return;
        if (size <= it->first)
            dropped.erase(it);
        else
            it->second = std::min(it->second, size);
    }
    void record(const Op &op)
    {
        if (recording)
            ops.append(op);
    }
};

} // namespace kvr::test
