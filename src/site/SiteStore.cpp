#include "site/SiteStore.h"

#include "common/AppState.h"
#include "common/FileOps.h"
#include "common/MessageService.h"
#include "site/SiteDataFile.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

const QString Dat = u".DAT"_s;
const QString Bak = u".BAK"_s;
const QString Bk2 = u".BK2"_s;
const QString New = u".NEW"_s;

// A rename never replaces: an existing target leaves both files as they are.
// A link counts as a file and is moved as itself, never followed.
void renameIfFree(FileOps &ops, const QString &from, const QString &to)
{
    if (ops.exists(from) && !ops.exists(to))
        (void)ops.rename(from, to);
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
    const QString fresh = filePath(New);
    // Nothing here follows a link: in a shared folder one account could
    // otherwise make another's program overwrite the file a link points at.
    FileOps &ops = FileOps::system();

    if (ops.exists(dat)) {
        renameIfFree(ops, bak, bk2);
        renameIfFree(ops, dat, bak);
    }

    // Written to KVR.NEW and renamed into place only when whole and on the
    // disk, so KVR.DAT is never left half written. What is left at KVR.NEW
    // (an interrupted save, a link) is removed first, not written through.
    QFile::remove(fresh);
    const bool ok =
        ops.create(fresh, SiteDataFile::toBytes(m_site)) && ops.syncFile(fresh) && ops.rename(fresh, dat);
    if (ok) {
        QFile::remove(bk2);
        return true;
    }
    QFile::remove(fresh);
    m_messages.error(u"File Write Error"_s, u"Error writing \""_s + fileName(Dat) + u"\" file."_s);
    // A KVR.DAT still present was never renamed away and is intact (a backup
    // generation was in the way): it stays, and so do the backups.
    renameIfFree(ops, bak, dat);
    renameIfFree(ops, bk2, bak);
    return false;
}

bool SiteStore::LoadAtStartup()
{
    return LoadSiteData(false) || LoadSiteData(true);
}

} // namespace kvr
