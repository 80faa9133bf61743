#pragma once
#include "site/SiteData.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace kvr {

struct AppState;
class FileDialogs;
class MessageService;
class UsersModel;

// The users window's files: the text listing (Save), the CSV export and the
// CSV import. It lives as long as the window, and like the window's save
// dialog it remembers the folder last chosen.
class UserFiles {
public:
    UserFiles(SiteData &site, AppState &state, FileDialogs &dialogs, MessageService &messages,
              std::function<void()> writeSavePath);

    // "&Save": the listing of the window's rows in their order. Returns true
    // when a file was written.
    bool SaveMenuItemClick(const UsersModel &model);
    // "E&xport": all 800 slots as CSV.
    bool ExportMenuItemClick();
    // "&Import": reads a CSV file into the slots and sorts the window by
    // number. Returns true when the site data changed.
    bool ImportMenuItemClick(UsersModel &model);

    // The import of bytes already read, after the delete question (the part
    // of ImportMenuItemClick that does not touch files).
    bool importBytes(QByteArrayView bytes, bool clearFirst, UsersModel &model);

    static QString textFilter();
    static QString allFilter();
    static QString csvFilter();

private:
    bool confirmOverwrite(const QString &path);
    bool writeFile(const QString &path, const QByteArray &bytes);

    SiteData &m_site;
    AppState &m_state;
    FileDialogs &m_dialogs;
    MessageService &m_messages;
    std::function<void()> m_writeSavePath;
    QString m_saveFolder;   // the save dialog's folder while the window is open
    QString m_importFolder; // the import dialog's
};

} // namespace kvr
