#include "site/SiteStore.h"

#include "common/AppState.h"
#include "common/MessageService.h"
#include "site/SiteDataFile.h"

#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

const QString Dat = u".DAT"_s;
const QString Bak = u".BAK"_s;
const QString Bk2 = u".BK2"_s;

// A rename never replaces: an existing target leaves both files as they are.
void renameIfFree(const QString &from, const QString &to)
{
    if (QFile::exists(from) && !QFile::exists(to))
        QFile::rename(from, to);
}

} // namespace

SiteStore::SiteStore(SiteData &site, AppState &state, MessageService &messages)
    : m_site(site), m_state(state), m_messages(messages)
{
}

QString SiteStore::fileName(const QString &extension) const
{
    return m_state.BaseName + extension;
}

QString SiteStore::filePath(const QString &extension) const
{
    return m_state.AppDir + fileName(extension);
}

bool SiteStore::LoadSiteData(bool fromBackup)
{
    bool replaced = false;
    const bool read = SiteDataFile::load(m_site, filePath(fromBackup ? Bak : Dat), &replaced);
    if (replaced) {
        m_state.CurrentOperator = nullptr;
        m_state.EditedOperator = nullptr;
    }
    if (!read && fromBackup) {
        m_messages.error(u"File Read Error"_s, u"Error reading \""_s + fileName(Dat) + u"\" & \""_s +
                                                   fileName(Bak) + u"\" files."_s);
    }
    return read;
}

bool SiteStore::SaveSiteData()
{
    const QString dat = filePath(Dat);
    const QString bak = filePath(Bak);
    const QString bk2 = filePath(Bk2);

    if (QFile::exists(dat)) {
        renameIfFree(bak, bk2);
        renameIfFree(dat, bak);
    }

    // Written to a temporary file and renamed into place only when whole, so
    // KVR.DAT is never left half written.
    QSaveFile file(dat);
    const bool ok = file.open(QIODevice::WriteOnly) && SiteDataFile::save(m_site, file) && file.commit();
    if (ok) {
        QFile::remove(bk2);
        return true;
    }
    file.cancelWriting();
    m_messages.error(u"File Write Error"_s, u"Error writing \""_s + fileName(Dat) + u"\" file."_s);
    // A KVR.DAT still present was never renamed away and is intact (a backup
    // generation was in the way): it stays, and so do the backups.
    renameIfFree(bak, dat);
    renameIfFree(bk2, bak);
    return false;
}

bool SiteStore::LoadAtStartup()
{
    return LoadSiteData(false) || LoadSiteData(true);
}

} // namespace kvr
