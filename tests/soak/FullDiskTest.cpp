// Saving the data file and appending to a day file on a filesystem that is
// really full, then has room again. Needs a small filesystem of its own
// (a size-limited tmpfs, a loop mount): KVR_SMALL_FS names a folder on it,
// which the test fills up and empties again. Skipped without it.
//
//   mount -t tmpfs -o size=256k kvr-full /mnt/kvr-full
//   KVR_SMALL_FS=/mnt/kvr-full build-check/bin/test_full_disk
//
// The same for a folder that turns read-only under the program (a disk
// remounted read-only after an error does that): KVR_REMOUNT_FS names the
// mount point of a filesystem of its own that the test may remount
// read-only and back (root; the user root writes into read-only folders, so
// a real read-only filesystem is the only honest test). Skipped without it.
//
//   mount -t tmpfs -o size=1m kvr-ro /mnt/kvr-ro
//   KVR_REMOUNT_FS=/mnt/kvr-ro build-check/bin/test_full_disk
#include "FakeMessageService.h"
#include "collection/EventLogFile.h"
#include "collection/PendingRecords.h"
#include "common/AppState.h"
#include "common/LoggerTime.h"
#include "events/DayFileRecord.h"
#include "site/SiteDataFile.h"
#include "site/SiteStore.h"
#include "support/FixedClock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("-");
}

// Writes filler until the filesystem takes no more.
void fill(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'f');
    while (f.write(block) == block.size()) {
    }
    const QByteArray byte(1, 'f');
    while (f.write(byte) == 1) {
    }
}

// The program's data file, day files and pending records in a folder on the
// filesystem under test, with two saves and one event already there.
struct Program {
    explicit Program(const QString &folder)
        : dir(folder + u"/kvr-XXXXXX"_s), clock(QDateTime::currentDateTimeUtc(), QTimeZone("Europe/Berlin")),
          site(std::make_unique<SiteData>()), store(*site, state, messages), log(state, messages, clock)
    {
        startPending();
        state.AppDir = dir.path() + u'/';
        SiteDataFile::setDefaults(*site);
        site->Operators.push_back({u"admin"_s, u"kvrpw"_s, 1});
    }
    static EventStruct event(int n)
    {
        return EventStruct{LoggerTime::compose({2026, 3, 7, 12, n / 60, n % 60, false}),
                           1,
                           1,
                           1,
                           u"Event %1"_s.arg(n),
                           u"Access Granted"_s,
                           u"Front"_s};
    }
    void startWritten()
    {
        ASSERT_TRUE(dir.isValid());
        site->Users[0].Name = u"first"_s;
        ASSERT_TRUE(store.SaveSiteData());
        site->Users[0].Name = u"second"_s;
        ASSERT_TRUE(store.SaveSiteData());
        ASSERT_TRUE(log.AppendEventToFile(event(1)));
        dat = contents(store.filePath(u".DAT"_s));
        bak = contents(store.filePath(u".BAK"_s));
    }
    QString day() const { return log.folder() + u"EL260307.KVR"_s; }
    // The pending records as a new start finds them (the file is opened at
    // the first use).
    void startPending()
    {
        pending.reset();
        pending.emplace([this] { return log.folder(); },
                        [this](const QString &name) { pendingFailures << name; });
    }
    // The save of "third" and the failed append were reported with their
    // boxes, and the data files are as they were.
    void expectFailuresReportedAndFilesKept()
    {
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, u"Error writing \"KVR.DAT\" file."_s);
        ASSERT_EQ(messages.notices.size(), 1);
        EXPECT_EQ(messages.notices[0].text, u"Error writing event to file\r\rEL260307.KVR"_s);
        EXPECT_EQ(contents(store.filePath(u".DAT"_s)), dat);
        EXPECT_EQ(contents(store.filePath(u".BAK"_s)), bak);
        EXPECT_EQ(contents(store.filePath(u".BK2"_s)), "-");
    }
    // With room again: the save goes through and the next start reads "third".
    void expectSavedAgain()
    {
        messages.shown.clear();
        messages.notices.clear();
        EXPECT_TRUE(store.SaveSiteData());
        auto loaded = std::make_unique<SiteData>();
        SiteStore reader(*loaded, state, messages);
        EXPECT_TRUE(reader.LoadAtStartup());
        EXPECT_EQ(loaded->Users[0].Name, u"third"_s);
    }

    QTemporaryDir dir;
    AppState state;
    test::FakeMessageService messages;
    test::FixedClock clock;
    std::unique_ptr<SiteData> site;
    SiteStore store;
    EventLogFile log;
    QStringList pendingFailures;
    std::optional<PendingRecords> pending;
    QByteArray dat, bak;
};

TEST(FullDisk, SavesAndAppendsFailWithTheirBoxesKeepTheFilesAndWorkAgainWhenThereIsRoom)
{
    const QString small = qEnvironmentVariable("KVR_SMALL_FS");
    if (small.isEmpty())
        GTEST_SKIP() << "KVR_SMALL_FS does not name a folder on a small filesystem";
    Program p(small);
    SiteStore &store = p.store;
    EventLogFile &log = p.log;
    const auto event = &Program::event;
    ASSERT_NO_FATAL_FAILURE(p.startWritten());
    const QString day = p.day();
    QList<EventStruct> expected{event(1)};

    const QString filler = p.dir.filePath(u"filler"_s);
    fill(filler);
    p.site->Users[0].Name = u"third"_s;
    EXPECT_FALSE(store.SaveSiteData());
    // The day file's last page may take a few more records before the disk
    // refuses one.
    int n = 2;
    for (; n < 1000 && log.AppendEventToFile(event(n)); ++n)
        expected.append(event(n));
    ASSERT_LT(n, 1000);
    p.expectFailuresReportedAndFilesKept();
    QByteArray whole;
    for (const EventStruct &e : expected)
        whole += DayFileRecord::encode(e);
    EXPECT_EQ(contents(day), whole);

    ASSERT_TRUE(QFile::remove(filler));
    p.expectSavedAgain();
    EXPECT_TRUE(log.AppendEventToFile(event(n)));
    expected.append(event(n));
    EXPECT_TRUE(p.messages.shown.isEmpty());
    EXPECT_TRUE(p.messages.notices.isEmpty());
    QFile f(day);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EventStruct e;
    QList<EventStruct> records;
    while (DayFileRecord::read(f, e))
        records.append(e);
    EXPECT_EQ(records, expected);
    EXPECT_EQ(f.pos(), f.size());
}

bool remount(const QString &mountPoint, const char *mode)
{
    return QProcess::execute(u"mount"_s, {u"-o"_s, u"remount,"_s + QLatin1StringView(mode), mountPoint}) == 0;
}

TEST(ReadOnlyDisk, SavesAppendsAndKeptBlocksFailWithTheirNoticesKeepTheFilesAndWorkAgainWhenWritable)
{
    const QString mountPoint = qEnvironmentVariable("KVR_REMOUNT_FS");
    if (mountPoint.isEmpty())
        GTEST_SKIP() << "KVR_REMOUNT_FS does not name a filesystem the test may remount";
    Program p(mountPoint);
    // A block as 'F' returns it: length, one record, checksum.
    QByteArray block("\x00\x0A", 2);
    block += QByteArray(10, '\x01');
    block += '\x0A';
    ASSERT_NO_FATAL_FAILURE(p.startWritten());
    ASSERT_TRUE(p.pending->keepBlock(block, false));
    ASSERT_TRUE(p.pending->finishBlock());
    const QByteArray dayBefore = contents(p.day());
    // A filesystem with files open for writing cannot be remounted read-only
    // by hand (the kernel does it after a disk error, open files or not): the
    // program starts on the read-only folder instead.
    p.pending.reset();

    if (!remount(mountPoint, "ro"))
        GTEST_SKIP() << "cannot remount " << qPrintable(mountPoint) << " (not root?)";
    auto writable = qScopeGuard([&] { remount(mountPoint, "rw"); });
    p.startPending();

    p.site->Users[0].Name = u"third"_s;
    EXPECT_FALSE(p.store.SaveSiteData());
    EXPECT_FALSE(p.log.AppendEventToFile(Program::event(2)));
    EXPECT_FALSE(p.pending->keepBlock(block, false))
        << "a block that cannot be kept is not to be acknowledged";
    p.expectFailuresReportedAndFilesKept();
    EXPECT_EQ(p.pendingFailures, QStringList{PendingRecords::fileName()});
    EXPECT_EQ(contents(p.day()), dayBefore);

    ASSERT_TRUE(remount(mountPoint, "rw"));
    writable.dismiss();
    p.expectSavedAgain();
    EXPECT_TRUE(p.log.AppendEventToFile(Program::event(2)));
    EXPECT_TRUE(p.pending->keepBlock(block, false));
    EXPECT_TRUE(p.messages.shown.isEmpty());
    EXPECT_TRUE(p.messages.notices.isEmpty());
    EXPECT_EQ(contents(p.day()), dayBefore + DayFileRecord::encode(Program::event(2)));
}

} // namespace
} // namespace kvr
