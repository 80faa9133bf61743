#pragma once
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kvr::test {

// A KVR.INI in a folder of its own, written and read back as raw bytes.
class SettingsFileFixture : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("KVR.INI")); }
    void put(const QByteArray &bytes)
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

} // namespace kvr::test
