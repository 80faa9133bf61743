/*
 * Offers Qt's file dialogs through the FileDialogs interface, all opened over one settable parent
 * window.
 */
#pragma once
#include "common/FileDialogs.h"

#include <QPointer>
#include <QWidget>

namespace kvr {

class QtFileDialogs final : public FileDialogs {
public:
    void setParent(QWidget *parent) { m_parent = parent; }
    QString getSaveFileName(const QString &caption, const QString &folder, const QStringList &filters,
                            int &filterIndex) override;
    QString getOpenFileName(const QString &caption, const QString &folder,
                            const QStringList &filters) override;

private:
    // Becomes null when the window is destroyed, so a later dialog opens without a parent.
    QPointer<QWidget> m_parent;
};

} // namespace kvr
