#pragma once
#include "alarms/MailSender.h"
#include "alarms/Notifier.h"
#include "alarms/SoundPlayer.h"

#include <QFile>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace kvr::test {

class FakeNotifier : public Notifier {
public:
    void notify(const QString &title, const QString &body) override { shown.emplace_back(title, body); }
    std::vector<std::pair<QString, QString>> shown;
};

class FakeSound : public SoundPlayer {
public:
    void play() override { ++played; }
    int played = 0;
};

// Answers every mail at once with the next scripted result (the last one
// repeats); keeps what it was given.
class FakeMailSender : public MailSender {
public:
    void send(const MailMessage &message, Done done) override
    {
        sent.push_back(message);
        const bool ok = results.empty() ? true : results.size() == 1 ? results.front() : takeFirst();
        done(ok, ok ? QString() : QStringLiteral("the mail command ended with code 75"));
    }
    std::vector<bool> results;
    std::vector<MailMessage> sent;

private:
    bool takeFirst()
    {
        const bool r = results.front();
        results.erase(results.begin());
        return r;
    }
};

// A sendmail stand-in in the test's folder: each run appends its arguments
// and its standard input to `log`, then ends with `exitCode` after
// `sleepSeconds`.
inline QString writeMailScript(const QTemporaryDir &dir, int exitCode, int sleepSeconds = 0,
                               const QString &name = QStringLiteral("fake-sendmail"))
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    const QByteArray log = dir.filePath(QStringLiteral("mail.log")).toLocal8Bit();
    f.write("#!/bin/sh\n");
    f.write("{ echo \"ARGS $*\"; cat; echo \"END\"; } >> '" + log + "'\n");
    if (sleepSeconds)
        f.write("sleep " + QByteArray::number(sleepSeconds) + "\n");
    f.write("exit " + QByteArray::number(exitCode) + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

inline QString readMailLog(const QTemporaryDir &dir)
{
    QFile f(dir.filePath(QStringLiteral("mail.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace kvr::test
