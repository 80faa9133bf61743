#pragma once
#include <QString>

namespace kvr {

// Open and save dialogs sit behind this seam; tests answer with fixed paths.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Returns the chosen path or an empty string when cancelled. filterIndex is
    // in/out: the filter shown first and the one the operator chose.
    virtual QString getSaveFileName(const QString &caption, const QString &folder, const QStringList &filters,
                                    int &filterIndex) = 0;
    virtual QString getOpenFileName(const QString &caption, const QString &folder,
                                    const QStringList &filters) = 0;
};

} // namespace kvr
