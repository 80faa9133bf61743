/*
 * Moves the users between the window, the site data and files on disk. Save lists the model's rows
 * as text, Export writes the slots of m_site as CSV, and Import runs the other way, reading the
 * whole file before importBytes changes a slot. Save and Export both update m_saveFolder, where
 * Export's dialog starts, while Save's dialog starts from the path kept in AppState. Cancelling
 * the file dialog ends the action before a file or a slot is touched.
 */
#include "site/UserFiles.h"

#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "common/MessageService.h"
#include "site/UserCsv.h"
#include "site/UserListing.h"
#include "site/UsersModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace kvr {

UserFiles::UserFiles(SiteData &site, AppState &state, FileDialogs &dialogs, MessageService &messages,
                     std::function<void()> writeSavePath)
    : m_site(site), m_state(state), m_dialogs(dialogs), m_messages(messages),
      m_writeSavePath(std::move(writeSavePath))
{
}

QString UserFiles::textFilter()
{
    return u"Text Files (*.txt)"_s;
}

QString UserFiles::allFilter()
{
    return u"All Files (*)"_s;
}

QString UserFiles::csvFilter()
{
    return u"CSV (Comma delimited) (*.csv *.CSV)"_s;
}

bool UserFiles::confirmOverwrite(const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    return m_messages.askYesNo(u"Warning"_s, u"Overwrite existing file?"_s, MsgIcon::Question, true);
}

bool UserFiles::writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool ok = file.write(bytes) == bytes.size();
    file.close();
    // Buffered bytes may first reach the disk in close, so a full disk can show up only in the
    // error read after it.
    return ok && file.error() == QFileDevice::NoError;
}

bool UserFiles::SaveMenuItemClick(const UsersModel &model)
{
    // The stored filter index counts from 1, as the settings file always had it.
    int filter = std::max(0, m_state.UsersSaveFilter - 1);
    const QStringList filters{textFilter(), allFilter()};
    QString path = m_dialogs.getSaveFileName(u"Save Users"_s, m_state.UsersSavePath, filters, filter);
    if (path.isEmpty())
        return false;
    m_state.UsersSavePath = QFileInfo(path).absolutePath();
    m_saveFolder = m_state.UsersSavePath;
    if (filter == 0 && !path.contains(u'.'))
        path += u".txt"_s;
    m_state.UsersSaveFilter = filter + 1;

    bool written = false;
    if (!QFileInfo::exists(path) ||
        m_messages.askYesNo(u"Warning"_s, u"Overwrite existing file?"_s, MsgIcon::Question, true)) {
        if (QFileInfo::exists(path)) {
            // The file it replaces stays as .BAK beside it.
            const QFileInfo info(path);
            const QString backup = info.dir().filePath(info.completeBaseName() + u".BAK"_s);
            // QFile::rename refuses an existing target, so an older backup has to go first.
            QFile::remove(backup);
            QFile::rename(path, backup);
        }
        written = writeFile(path, UserListing::build(model));
        if (!written)
            m_messages.error(u"Error"_s, u"Error writing users file."_s);
    }
    // Runs after a declined overwrite or a failed write too, since the folder and filter in
    // m_state have been set by then.
    if (m_writeSavePath)
        m_writeSavePath();
    return written;
}

bool UserFiles::ExportMenuItemClick()
{
    int filter = 0;
    QString path = m_dialogs.getSaveFileName(u"Save Users"_s, m_saveFolder, {csvFilter()}, filter);
    if (path.isEmpty())
        return false;
    m_saveFolder = QFileInfo(path).absolutePath();
    if (!path.contains(u'.'))
        path += u".csv"_s;
    // Asked once the suffix is on, so the question is about the file really written.
    if (!confirmOverwrite(path))
        return false;
    if (!writeFile(path, UserCsv::exportBytes(m_site))) {
        m_messages.error(u"Error"_s, u"Error exporting users."_s);
        return false;
    }
    return true;
}

bool UserFiles::ImportMenuItemClick(UsersModel &model)
{
    const QString path = m_dialogs.getOpenFileName(u"Import Users"_s, m_importFolder, {csvFilter()});
    if (path.isEmpty())
        return false;
    m_importFolder = QFileInfo(path).absolutePath();
    // Yes takes effect only in importBytes, once the file is read and its header accepted, so a
    // failed read leaves the slots as they were.
    const MsgButton answer =
        m_messages.show({u"Delete Users"_s, u"Do you want to delete the existing users before importing?"_s,
                         MsgIcon::Question, MsgYes | MsgNo | MsgCancel, MsgNo});
    if (answer == MsgCancel)
        return false;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_messages.error(u"Error"_s, u"Error opening file for import."_s);
        return false;
    }
    const qint64 size = file.size();
    const QByteArray bytes = file.readAll();
    // readAll has no error result of its own; without the size check a read cut short would be
    // imported as a shorter list.
    if (bytes.size() != size || file.error() != QFileDevice::NoError) {
        m_messages.error(u"Error"_s, u"Error reading from file."_s);
        return false;
    }
    return importBytes(bytes, answer == MsgYes, model);
}

bool UserFiles::importBytes(QByteArrayView bytes, bool clearFirst, UsersModel &model)
{
    const CsvImport import = UserCsv::parse(bytes);
    if (!import.headerOk) {
        m_messages.error(u"Error"_s, u"Incorrect file format for user import."_s);
        return false;
    }
    // A file holding just the header is accepted, and with clearFirst it leaves the slots blank.
    UserCsv::apply(m_site, import, clearFirst);
    // Row n shows slot n again, as the file counts them.
    model.sort(UsersModel::NoColumn, Qt::AscendingOrder);
    model.refreshAll();
    // Skipped lines do not fail the import. The warning gives only the last reason: a short code
    // followed by a line for slot 900 is reported as an invalid location.
    if (import.skipped > 0)
        m_messages.warning(u"Error"_s, import.warning());
    return true;
}

} // namespace kvr
