/*
 * Asks where to save a report, settles the final path, and writes the CSV through a temporary file
 * that replaces the target on commit. A cancelled dialog or a refused overwrite ends quietly with
 * false; a failed write also shows an error.
 */
#include "reports/ReportExport.h"

#include "common/AppSettings.h"
#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "common/MessageService.h"
#include "history/EventListSave.h"
#include "reports/ReportCsv.h"

#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace kvr {

ReportExport::ReportExport(AppState &state, AppSettings *settings, MessageService &messages,
                           FileDialogs &dialogs)
    : m_state(state), m_settings(settings), m_messages(messages), m_dialogs(dialogs)
{
}

bool ReportExport::save(const ReportTable &table, const QString &caption)
{
    const EventListSave::Format csv = EventListSave::Format::Csv;
    int filterIndex = 0;
    const QString chosen =
        m_dialogs.getSaveFileName(caption, m_state.EventsSavePath, EventListSave::filters(csv), filterIndex);
    if (chosen.isEmpty())
        return false;
    // The folder is remembered before the overwrite question, so it is kept even if the user then
    // declines or the write fails.
    m_state.EventsSavePath = QFileInfo(chosen).absolutePath();
    if (m_settings)
        m_settings->writeEventsSavePath();
    const QString path = EventListSave::withExtension(chosen, filterIndex, csv);
    // Asked about the path with its extension settled, as that is the file to be replaced.
    if (QFileInfo::exists(path) &&
        !m_messages.askYesNo(u"Warning"_s, u"Overwrite existing file?"_s, MsgIcon::Question, true))
        return false;

    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly) && ReportCsv::write(file, table);
    // Commit runs after a complete write alone; until then an existing file keeps its old content.
    written = written && file.commit();
    if (!written) {
        file.cancelWriting();
        m_messages.error(u"Error"_s, u"Error writing CSV file."_s);
    }
    return written;
}

} // namespace kvr
