/*
 * Checks on Unix how SystemFileOps treats links, a FIFO, folders and regular files. SetUp builds a
 * temporary root with a data folder, where the operations are tried, and a private folder, whose
 * one file must come through unchanged. Refused operations are checked twice: by their return
 * value and by what is left on disk. The tests are compiled under Q_OS_UNIX, as they rely on
 * mkfifo and on symbolic links.
 */
#include "common/SystemFileOps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using namespace kvr;
using namespace Qt::StringLiterals;

#ifdef Q_OS_UNIX
namespace {

// A data folder that others may write into, and an account's private file
// outside it that a link in the folder points at.
class SystemFileOpsLinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs on a
        // half-built tree.
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath(u"data/logs"_s));
        ASSERT_TRUE(QDir(root.path()).mkpath(u"private"_s));
        QFile secret(privatePath(u"secret"_s));
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
        secret.write(Secret);
    }
    QString dataPath(const QString &name) const { return root.path() + u"/data/"_s + name; }
    QString privatePath(const QString &name) const { return root.path() + u"/private/"_s + name; }
    // An unreadable file gives "-", which differs from Secret, so a deleted or locked file fails
    // the comparison as well.
    QByteArray privateBytes() const
    {
        QFile secret(privatePath(u"secret"_s));
        return secret.open(QIODevice::ReadOnly) ? secret.readAll() : QByteArray("-");
    }

    static constexpr const char *Secret = "the private file's bytes";
    QTemporaryDir root;
    SystemFileOps ops;
};

} // namespace

TEST_F(SystemFileOpsLinks, NeitherAFileNorItsFolderIsReachedThroughALink)
{
    struct Case {
        const char *name;
        const char *link;   // made in the data folder
        const char *target; // in the private folder
        const char *path;   // operated on, in the data folder
        bool present;       // something is at the path (the link itself)
    } cases[] = {{"a file replaced by a link", "PENDING.KVR", "secret", "PENDING.KVR", true},
                 {"a link to a file that does not exist yet", "PENDING.NEW", "new", "PENDING.NEW", true},
                 {"logs/ replaced by a link", "logs2", "", "logs2/secret", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Links from earlier rows stay in place, which is why each row uses a link name of its
        // own.
        ASSERT_TRUE(
            QFile::link(privatePath(QString::fromLatin1(c.target)), dataPath(QString::fromLatin1(c.link))));
        const QString path = dataPath(QString::fromLatin1(c.path));
        QByteArray bytes;
        EXPECT_FALSE(ops.readAll(path, bytes));
        EXPECT_TRUE(bytes.isEmpty());
        // exists() looks at the link itself, so a link to a missing target is present, while a
        // path that leads through a linked folder is not. size() gives -1 in both cases.
        EXPECT_EQ(ops.exists(path), c.present);
        EXPECT_EQ(ops.size(path), -1);
        bool created = true;
        EXPECT_FALSE(ops.append(path, "appended", &created));
        EXPECT_FALSE(ops.truncate(path, 3));
        EXPECT_FALSE(ops.create(path, "replaced"));
        EXPECT_FALSE(ops.syncFile(path));
        EXPECT_EQ(privateBytes(), QByteArray(Secret));
        // Opening the dangling link for writing would create its target here, even though secret
        // itself stayed intact.
        EXPECT_FALSE(QFile::exists(privatePath(u"new"_s)));
        EXPECT_EQ(QDir(root.path() + u"/private"_s).entryList(QDir::Files), QStringList{u"secret"_s});
    }
}

TEST_F(SystemFileOpsLinks, AFifoIsNoFileAndDoesNotBlock)
{
    const QString fifo = dataPath(u"logs/EL261216.KVR"_s);
    // Opening a FIFO for reading normally waits for a writer. None ever comes here, so a blocking
    // open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray bytes;
    EXPECT_FALSE(ops.readAll(fifo, bytes));
    EXPECT_FALSE(ops.syncFile(fifo));
    EXPECT_FALSE(ops.append(fifo, "record", nullptr));
    EXPECT_TRUE(ops.exists(fifo));
    EXPECT_EQ(ops.size(fifo), -1);
}

TEST_F(SystemFileOpsLinks, RegularFilesWorkAsBefore)
{
    const QString path = dataPath(u"logs/EL261216.KVR"_s);
    bool created = false;
    ASSERT_TRUE(ops.append(path, "abc", &created));
    EXPECT_TRUE(created);
    ASSERT_TRUE(ops.append(path, "def", &created));
    EXPECT_FALSE(created);
    EXPECT_EQ(ops.size(path), 6);
    // Six bytes "abcdef" cut to four leave "abcd"; create() below then replaces the whole content
    // and does not append.
    ASSERT_TRUE(ops.truncate(path, 4));
    ASSERT_TRUE(ops.syncFile(path));
    QByteArray bytes;
    ASSERT_TRUE(ops.readAll(path, bytes));
    EXPECT_EQ(bytes, "abcd");
    ASSERT_TRUE(ops.create(path, "new"));
    ASSERT_TRUE(ops.readAll(path, bytes));
    EXPECT_EQ(bytes, "new");
    EXPECT_FALSE(ops.readAll(dataPath(u"logs"_s), bytes)); // a folder
    EXPECT_EQ(ops.size(dataPath(u"logs"_s)), -1);
    EXPECT_TRUE(ops.exists(dataPath(u"logs"_s)));
    // The data folder itself may be reached through a link: it is the site's choice.
    ASSERT_TRUE(QFile::link(root.path() + u"/data"_s, root.path() + u"/linked-data"_s));
    // The link is two levels above the file here, whereas logs2/secret, with its link directly
    // above the file, is refused.
    EXPECT_TRUE(ops.readAll(root.path() + u"/linked-data/logs/EL261216.KVR"_s, bytes));
}
#endif
