#include "site/NameHistory.h"

namespace kvr {

namespace {

int firstFree(const SiteData &site)
{
    for (int i = 0; i < BackupUserCount; ++i) {
        if (site.BackupUsers[i].UserNumber == FreeBackupUser)
            return i;
    }
    return -1;
}

} // namespace

void NameHistory::AddBackupUser(SiteData &site, const BackupUserStruct &record)
{
    const int i = firstFree(site);
    if (i < 0)
        return;
    site.BackupUsers[i] = record;
    site.BackupUsers[(i + 1) % BackupUserCount] = BackupUserStruct{};
}

std::optional<BackupUserStruct> NameHistory::FindBackupUser(const SiteData &site, int userNumber)
{
    // A ring without a marker (a damaged file) is searched once round from
    // its last record rather than for ever.
    int start = firstFree(site);
    if (start < 0)
        start = BackupUserCount;
    int i = start;
    for (int steps = 0; steps < BackupUserCount; ++steps) {
        i = (i + BackupUserCount - 1) % BackupUserCount;
        const BackupUserStruct &h = site.BackupUsers[i];
        if (h.UserNumber == FreeBackupUser)
            break;
        if (h.UserNumber == userNumber)
            return h;
    }
    return std::nullopt;
}

} // namespace kvr
