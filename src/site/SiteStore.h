#pragma once
#include "site/SiteData.h"

#include <QString>

namespace kvr {

struct AppState;
class MessageService;

// The data file beside the program: AppDir + BaseName + ".DAT", with the
// backups ".BAK" (the version before) and ".BK2" (only while a save runs or
// after one was interrupted).
//
// Loading may replace the operator list. AppState's CurrentOperator and
// EditedOperator are then cleared, since they pointed into the old list; the
// program loads only at first activation, when nobody is logged in, so in
// practice there is nothing to clear. Any other holder of an Operator
// pointer must drop it when LoadSiteData returns.
class SiteStore {
public:
    SiteStore(SiteData &site, AppState &state, MessageService &messages);

    QString filePath(const QString &extension) const; // extension like u".DAT"_s
    QString fileName(const QString &extension) const; // without the folder, for messages

    // Resets to the defaults and reads KVR.DAT, or KVR.BAK when fromBackup is
    // set. Returns true when the file was read whole; only a failed backup
    // read is reported to the operator.
    [[nodiscard]] bool LoadSiteData(bool fromBackup);

    // Rotates DAT -> BAK -> BK2 (never replacing an existing file), writes
    // KVR.DAT whole or not at all, and drops BK2 after success. On failure it
    // reports, puts the previous files back and returns false.
    bool SaveSiteData();

    // First activation of the main window: KVR.DAT, else KVR.BAK. Returns
    // true when one of them was read; false when neither could be (the
    // operator has been told once).
    [[nodiscard]] bool LoadAtStartup();

private:
    SiteData &m_site;
    AppState &m_state;
    MessageService &m_messages;
};

} // namespace kvr
