// Saving the data file and appending to a day file on a filesystem that is
// really full, then has room again. Needs a small filesystem of its own
// (a size-limited tmpfs, a loop mount): KVR_SMALL_FS names a folder on it,
// which the test fills up and empties again. Skipped without it.
//
//   mount -t tmpfs -o size=256k kvr-full /mnt/kvr-full
//   KVR_SMALL_FS=/mnt/kvr-full build-check/bin/test_full_disk
#include "FakeMessageService.h"
#include "app/AppState.h"
#include "app/LoggerTime.h"
#include "events/EventLogFile.h"
#include "site/SiteDataFile.h"
#include "site/SiteStore.h"
#include "support/FixedClock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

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

TEST(FullDisk, SavesAndAppendsFailWithTheirBoxesKeepTheFilesAndWorkAgainWhenThereIsRoom)
{
    const QString small = qEnvironmentVariable("KVR_SMALL_FS");
    if (small.isEmpty())
        GTEST_SKIP() << "KVR_SMALL_FS does not name a folder on a small filesystem";
    QTemporaryDir dir(small + u"/kvr-XXXXXX"_s);
    ASSERT_TRUE(dir.isValid());
    AppState state;
    state.AppDir = dir.path() + u'/';
    test::FakeMessageService messages;
    test::FixedClock clock(QDateTime::currentDateTimeUtc(), QTimeZone("Europe/Berlin"));
    auto site = std::make_unique<SiteData>();
    SiteDataFile::setDefaults(*site);
    site->Operators.push_back({u"admin"_s, u"kvrpw"_s, 1});
    SiteStore store(*site, state, messages);
    EventLogFile log(state, messages, clock);
    const auto event = [](int n) {
        return EventStruct{LoggerTime::compose({2026, 3, 7, 12, n / 60, n % 60, false}), 1, 1, 1, u"Event %1"_s.arg(n),
                           u"Access Granted"_s, u"Front"_s};
    };

    site->Users[0].Name = u"first"_s;
    ASSERT_TRUE(store.SaveSiteData());
    site->Users[0].Name = u"second"_s;
    ASSERT_TRUE(store.SaveSiteData());
    ASSERT_TRUE(log.AppendEventToFile(event(1)));
    const QByteArray dat = contents(store.filePath(u".DAT"_s));
    const QByteArray bak = contents(store.filePath(u".BAK"_s));
    const QString day = log.folder() + u"EL260307.KVR"_s;
    QList<EventStruct> expected{event(1)};

    const QString filler = dir.filePath(u"filler"_s);
    fill(filler);
    site->Users[0].Name = u"third"_s;
    EXPECT_FALSE(store.SaveSiteData());
    // The day file's last page may take a few more records before the disk
    // refuses one.
    int n = 2;
    for (; n < 1000 && log.AppendEventToFile(event(n)); ++n)
        expected.append(event(n));
    ASSERT_LT(n, 1000);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, u"Error writing \"KVR.DAT\" file."_s);
    ASSERT_EQ(messages.notices.size(), 1);
    EXPECT_EQ(messages.notices[0].text, u"Error writing event to file\r\rEL260307.KVR"_s);
    EXPECT_EQ(contents(store.filePath(u".DAT"_s)), dat);
    EXPECT_EQ(contents(store.filePath(u".BAK"_s)), bak);
    EXPECT_EQ(contents(store.filePath(u".BK2"_s)), "-");
    QByteArray whole;
    for (const EventStruct &e : expected)
        whole += EventLogFile::encodeRecord(e);
    EXPECT_EQ(contents(day), whole);

    ASSERT_TRUE(QFile::remove(filler));
    messages.shown.clear();
    messages.notices.clear();
    EXPECT_TRUE(store.SaveSiteData());
    EXPECT_TRUE(log.AppendEventToFile(event(n)));
    expected.append(event(n));
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(messages.notices.isEmpty());
    auto loaded = std::make_unique<SiteData>();
    SiteStore reader(*loaded, state, messages);
    EXPECT_TRUE(reader.LoadAtStartup());
    EXPECT_EQ(loaded->Users[0].Name, u"third"_s);
    QFile f(day);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EventStruct e;
    QList<EventStruct> records;
    while (EventLogFile::ReadEventRecord(f, e))
        records.append(e);
    EXPECT_EQ(records, expected);
    EXPECT_EQ(f.pos(), f.size());
}

} // namespace
} // namespace kvr
