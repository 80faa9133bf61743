#pragma once
#include <QByteArray>
#include <QString>

namespace kvr {

// The file operations whose order decides what a power cut leaves on the
// disk: files that must survive one (the day files, the pending-records
// file) go through here, so a test can record them and build every state
// the disk may be left in. Paths are whole paths.
class FileOps {
public:
    virtual ~FileOps() = default;

    // False when nothing is there, or it cannot be read (a folder, no right).
    [[nodiscard]] virtual bool readAll(const QString &path, QByteArray &bytes) = 0;
    // Anything at the path: a file or a folder.
    virtual bool exists(const QString &path) = 0;
    // The size of a file; -1 when there is none.
    virtual qint64 size(const QString &path) = 0;
    [[nodiscard]] virtual bool makeFolder(const QString &path) = 0;
    // One write at the end of the file, creating it when there is none
    // (*created tells). What a write that did not get out whole left is cut
    // off again.
    [[nodiscard]] virtual bool append(const QString &path, const QByteArray &bytes, bool *created = nullptr) = 0;
    [[nodiscard]] virtual bool truncate(const QString &path, qint64 size) = 0;
    // A new file with exactly these bytes, replacing one of that name.
    [[nodiscard]] virtual bool create(const QString &path, const QByteArray &bytes) = 0;
    // The file's content and size on the disk itself (fdatasync).
    [[nodiscard]] virtual bool syncFile(const QString &path) = 0;
    // The folder's entries (new files, renames) on the disk itself.
    [[nodiscard]] virtual bool syncFolder(const QString &path) = 0;
    // Replaces `to` in one step.
    [[nodiscard]] virtual bool rename(const QString &from, const QString &to) = 0;

    // The operations of the running program.
    static FileOps &system();
};

} // namespace kvr
