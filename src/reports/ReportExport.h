#pragma once
#include "reports/ReportTable.h"

namespace kvr {

struct AppState;
class AppSettings;
class FileDialogs;
class MessageService;

// "Export CSV..." of the report windows: the save dialog in the folder the
// events were last saved to, the question before replacing a file, the file
// written whole or not at all, a failure told.
class ReportExport {
public:
    ReportExport(AppState &state, AppSettings *settings, MessageService &messages, FileDialogs &dialogs);

    // True when a file was written.
    bool save(const ReportTable &table, const QString &caption);

private:
    AppState &m_state;
    AppSettings *m_settings;
    MessageService &m_messages;
    FileDialogs &m_dialogs;
};

} // namespace kvr
