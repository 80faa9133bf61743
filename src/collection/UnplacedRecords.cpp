/*
 * Saves raw record bytes by appending them to one file and reporting success only once they are
 * synced.
 */
#include "collection/UnplacedRecords.h"

#include "collection/EventLogFile.h"
#include "common/FileOps.h"

namespace kvr {

bool UnplacedRecords::keep(const QByteArray &records)
{
    // Nothing to keep counts as success and creates no file.
    if (records.isEmpty())
        return true;
    FileOps &ops = m_file.fileOps();
    const QString folder = m_file.folder();
    const QString path = folder + fileName();
    bool created = false;
    // The chain stops at the first failure; a newly created file also needs its folder entry
    // synced.
    if ((!ops.exists(folder) && !ops.makeFolder(folder)) || !ops.append(path, records, &created) ||
        !ops.syncFile(path) || (created && !ops.syncFolder(folder))) {
        m_file.reportWriteError(fileName());
        return false;
    }
    return true;
}

} // namespace kvr
