#pragma once
#include "common/FileDialogs.h"

#include <QString>
#include <QStringList>

namespace kvr::test {

// File dialogs that answer at once with the file names set here; empty
// (the default) is a cancelled dialog.
class ScriptedFileDialogs : public FileDialogs {
public:
    QString getSaveFileName(const QString &, const QString &, const QStringList &, int &) override
    {
        return saveAnswer;
    }
    QString getOpenFileName(const QString &, const QString &, const QStringList &) override { return openAnswer; }

    QString saveAnswer;
    QString openAnswer;
};

} // namespace kvr::test
