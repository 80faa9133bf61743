#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using namespace kvr;

namespace {

const char *const ProbeKey = "KVR_SINGLE_INSTANCE_PROBE";
const char *const ProbeFolder = "KVR_SINGLE_INSTANCE_FOLDER";

// Runs the probe below as a second process on `folder`; `tempDir`, when
// given, stands for another user's temporary folder. Returns its exit code.
int runSecond(const QString &key, const QString &folder, const QString &tempDir = {})
{
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(ProbeKey), key);
    env.insert(QString::fromLatin1(ProbeFolder), folder);
    if (!tempDir.isEmpty())
        env.insert(QStringLiteral("TMPDIR"), tempDir);
    second.setProcessEnvironment(env);
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=SingleInstanceChild.Probe")});
    // The first instance must keep serving its socket while the second waits.
    while (second.state() != QProcess::NotRunning)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return second.exitCode();
}

QString uniqueKey()
{
    return QStringLiteral("kvr-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

// The second process: run by the tests below through this same program.
TEST(SingleInstanceChild, Probe)
{
    const QString key = qEnvironmentVariable(ProbeKey);
    if (key.isEmpty())
        GTEST_SKIP() << "only run as the second process";
    SingleInstance second(key, qEnvironmentVariable(ProbeFolder));
    const auto outcome = second.start();
    std::exit(outcome == SingleInstance::Outcome::ActivatedOther ? 7
              : outcome == SingleInstance::Outcome::First        ? 3
                                                                 : 5);
}

TEST(SingleInstance, ASecondProcessWakesTheFirstAndEnds)
{
    const QTemporaryDir data;
    const QString key = uniqueKey();
    SingleInstance first(key, data.path());
    ASSERT_EQ(first.start(), SingleInstance::Outcome::First);
    QSignalSpy woken(&first, &SingleInstance::activationRequested);

    EXPECT_EQ(runSecond(key, data.path()), 7);
    EXPECT_TRUE(woken.count() > 0 || woken.wait(2000));
}

// The lock guards the data folder, not the user: a second program on the
// same folder from another user (another temporary folder) cannot wake the
// first window, and it does not run either; one on another folder runs.
TEST(SingleInstance, TheDataFolderDecidesWhoIsFirstWhoeverRunsIt)
{
    const QTemporaryDir data;
    const QTemporaryDir otherData;
    const QTemporaryDir otherUsersTemp;
    const QString key = uniqueKey();
    SingleInstance first(key, data.path());
    ASSERT_EQ(first.start(), SingleInstance::Outcome::First);

    EXPECT_EQ(runSecond(key, data.path(), otherUsersTemp.path()), 5);
    EXPECT_EQ(runSecond(key, otherData.path()), 3);
}
