/*
 * Runs Qt's static file dialogs over the stored parent window, joining the filter list into Qt's
 * single string and mapping the chosen filter text back to an index.
 */
#include "app/ui/QtFileDialogs.h"

#include <QFileDialog>

namespace kvr {

QString QtFileDialogs::getSaveFileName(const QString &caption, const QString &folder,
                                       const QStringList &filters, int &filterIndex)
{
    QString selected = filters.value(filterIndex);
    const QString path = QFileDialog::getSaveFileName(m_parent.data(), caption, folder,
                                                      filters.join(QStringLiteral(";;")), &selected);
    // A cancelled dialog leaves filterIndex as it was; a text missing from filters gives -1,
    // stored as 0.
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
