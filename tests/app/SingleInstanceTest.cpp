#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QUuid>

#include <gtest/gtest.h>

using namespace kvr;

// The second process: run by the test below through this same program.
TEST(SingleInstanceChild, Probe)
{
    const QString key = qEnvironmentVariable("KVR_SINGLE_INSTANCE_PROBE");
    if (key.isEmpty())
        GTEST_SKIP() << "only run as the second process";
    SingleInstance second(key);
    const auto outcome = second.start();
    std::exit(outcome == SingleInstance::Outcome::ActivatedOther ? 7
              : outcome == SingleInstance::Outcome::First        ? 3
                                                                 : 5);
}

TEST(SingleInstance, ASecondProcessWakesTheFirstAndEnds)
{
    const QString key = QStringLiteral("kvr-test-") + QUuid::createUuid().toString(QUuid::Id128);
    SingleInstance first(key);
    ASSERT_EQ(first.start(), SingleInstance::Outcome::First);
    QSignalSpy woken(&first, &SingleInstance::activationRequested);

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KVR_SINGLE_INSTANCE_PROBE"), key);
    second.setProcessEnvironment(env);
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=SingleInstanceChild.Probe")});
    // The first instance must keep serving its socket while the second waits.
    while (second.state() != QProcess::NotRunning)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(second.exitCode(), 7);
    EXPECT_TRUE(woken.count() > 0 || woken.wait(2000));
}
