#include "common/ui/QtFileDialogs.h"

#include <QFileDialog>

namespace kvr {

QString QtFileDialogs::getSaveFileName(const QString &caption, const QString &folder,
                                       const QStringList &filters, int &filterIndex)
{
    QString selected = filters.value(filterIndex);
    // Every caller asks its own "Overwrite existing file?" (after adding an
    // extension the dialog does not know of), so the dialog does not ask too.
    const QString path =
        QFileDialog::getSaveFileName(m_parent.data(), caption, folder, filters.join(QStringLiteral(";;")),
                                     &selected, QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty())
        filterIndex = int(qMax<qsizetype>(0, filters.indexOf(selected)));
    return path;
}

QString QtFileDialogs::getOpenFileName(const QString &caption, const QString &folder,
                                       const QStringList &filters)
{
    return QFileDialog::getOpenFileName(m_parent.data(), caption, folder, filters.join(QStringLiteral(";;")));
}

} // namespace kvr
