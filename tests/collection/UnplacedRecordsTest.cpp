// The bytes of records no event could be made of: appended beside the day
// files and on the disk before their block may leave the journal.
#include "collection/UnplacedRecords.h"
#include "collection/EventLogFile.h"

#include "common/AppState.h"
#include "support/FakeMessageService.h"
#include "support/FixedClock.h"
#include "support/MemoryFileOps.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

TEST(UnplacedRecords, AreAppendedInTheirOrderAndPushedToTheDiskAndAFailureIsTold)
{
    AppState state;
    state.AppDir = u"/kvr/"_s;
    test::FakeMessageService messages;
    test::FixedClock clock(QDateTime::currentDateTimeUtc(), QTimeZone::utc());
    test::MemoryFileOps disk;
    disk.folders = {u"/kvr"_s};
    EventLogFile file(state, messages, clock, disk);
    UnplacedRecords unplaced(file);
    const QString path = u"/kvr/logs/UNPLACED.KVR"_s;

    ASSERT_TRUE(unplaced.keep(QByteArray(10, 'a')));
    ASSERT_TRUE(unplaced.keep(QByteArray(20, 'b')));
    EXPECT_EQ(disk.files.value(path), QByteArray(10, 'a') + QByteArray(20, 'b'));
    // Each append is followed by its sync, the first by the folder's too.
    QStringList order;
    for (const test::MemoryFileOps::Op &op : disk.ops)
        if (op.kind != test::MemoryFileOps::Kind::MakeFolder)
            order.append(QString::number(int(op.kind)) + u' ' + op.path);
    const auto at = [&](test::MemoryFileOps::Kind k, const QString &p) {
        return order.indexOf(QString::number(int(k)) + u' ' + p);
    };
    EXPECT_LT(at(test::MemoryFileOps::Kind::Append, path), at(test::MemoryFileOps::Kind::SyncFile, path));
    EXPECT_TRUE(std::any_of(disk.ops.begin(), disk.ops.end(), [](const test::MemoryFileOps::Op &op) {
        return op.kind == test::MemoryFileOps::Kind::SyncFolder &&
               test::MemoryFileOps::trimmed(op.path) == u"/kvr/logs"_s;
    })) << "the new file's name pushed to the disk";
    EXPECT_TRUE(messages.notices.isEmpty());

    disk.failAppend = [](const test::MemoryFileOps::Op &) { return true; };
    EXPECT_FALSE(unplaced.keep(QByteArray(10, 'c')));
    ASSERT_EQ(messages.notices.size(), 1);
    EXPECT_TRUE(messages.notices.first().text.contains(u"UNPLACED.KVR"_s))
        << qPrintable(messages.notices.first().text);
}

} // namespace
} // namespace kvr
