#pragma once
#include "site/SiteData.h"

#include <optional>

namespace kvr {

// The ring of former user names. The record after the newest one is always
// free (UserNumber 0xFFFF): that end marker moves on with every addition,
// so the oldest names are overwritten.
class NameHistory {
public:
    // Stores the record at the end marker and moves the marker on by one.
    // Without a free record (only a foreign file can have none) nothing is stored.
    static void AddBackupUser(SiteData &site, const BackupUserStruct &record);

    // The newest record of the user, walking back from the end marker to the
    // next free record, never further.
    static std::optional<BackupUserStruct> FindBackupUser(const SiteData &site, int userNumber);
};

} // namespace kvr
