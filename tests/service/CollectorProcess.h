#pragma once
// The collector program run by a test on a data folder, its log lines kept.
#include "support/PumpUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStringList>

namespace kvr::test {

class CollectorProcess {
public:
    static QString programPath()
    {
        return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kvr-collector"));
    }

    ~CollectorProcess() { kill(); }

    [[nodiscard]] bool start(const QString &folder)
    {
        m_lines.clear();
        m_process.setProgram(programPath());
        m_process.setArguments({QStringLiteral("--data-folder"), folder});
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process, [this] {
            m_partial += m_process.readAllStandardError();
            qsizetype end = 0;
            while ((end = m_partial.indexOf('\n')) >= 0) {
                m_lines.append(QString::fromUtf8(m_partial.left(end)));
                m_partial.remove(0, end + 1);
            }
        });
        m_process.start();
        return m_process.waitForStarted(10000);
    }

    // True once a log line holding `text` has come.
    [[nodiscard]] bool waitForLine(const QString &text, int ms, int occurrence = 1)
    {
        return pumpUntil([&] { return count(text) >= occurrence; }, ms);
    }
    int count(const QString &text) const
    {
        int n = 0;
        for (const QString &l : m_lines)
            n += l.contains(text) ? 1 : 0;
        return n;
    }
    const QStringList &lines() const { return m_lines; }

    // SIGTERM, and the exit code once it ended (-1: still running after ms).
    int terminate(int ms)
    {
        m_process.terminate();
        if (!pumpUntil([this] { return m_process.state() == QProcess::NotRunning; }, ms))
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -2;
    }
    // Waits for the program to end by itself; its exit code.
    int finished(int ms)
    {
        if (!pumpUntil([this] { return m_process.state() == QProcess::NotRunning; }, ms))
            return -1;
        return m_process.exitCode();
    }
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
    QByteArray m_partial;
    QStringList m_lines;
};

} // namespace kvr::test
