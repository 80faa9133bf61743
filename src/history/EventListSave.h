#pragma once
#include <QString>
#include <QStringList>

class QIODevice;

namespace kvr {

struct AppState;
class AppSettings;
class FileDialogs;
class FoundEventsModel;
class MessageService;

// The events window's "Save" (a text listing with aligned columns) and
// "Export CSV..." (the same five columns for spreadsheet programs).
class EventListSave {
public:
    enum class Format { Text, Csv };

    EventListSave(AppState &state, AppSettings *settings, MessageService &messages, FileDialogs &dialogs);

    // Asks for the file, asks before replacing one (an old text listing
    // becomes name.BAK), writes, reports a failure. Returns true when a file was
    // written. The chosen folder is remembered (and written to the settings
    // file) whether or not anything was written.
    bool save(const FoundEventsModel &list, Format format);

    // The text listing: a header of the captions, a blank line, one line per
    // row; each column as wide as its longest text, columns parted by a
    // blank and a tab; Windows-1252, CR LF.
    [[nodiscard]] static bool writeText(QIODevice &out, const FoundEventsModel &list);
    // RFC 4180: a header row, fields quoted when they hold a comma, a quote
    // or a line break, CR LF, UTF-8 with a byte-order mark.
    [[nodiscard]] static bool writeCsv(QIODevice &out, const FoundEventsModel &list);
    static QString csvField(const QString &text);

    // The name the file is written under: with the first file type, ".txt"
    // (or ".csv") is added when the file name has no dot at all.
    static QString withExtension(const QString &chosen, int filterIndex, Format format);
    // The name an existing file is kept under: its extension becomes ".BAK".
    static QString backupName(const QString &path);

    static QStringList filters(Format format);

private:
    AppState &m_state;
    AppSettings *m_settings;
    MessageService &m_messages;
    FileDialogs &m_dialogs;
};

} // namespace kvr
