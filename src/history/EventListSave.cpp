/*
 * Saves found events as an aligned text listing or as CSV. save() gets a file name, completes it,
 * asks before overwriting and moves an old text listing aside; writeText or writeCsv then fills a
 * QSaveFile. Both writers gather encoded lines in a memory block that flushBlock empties at 1 MiB
 * and once more at the end. The last folder and text filter stay in AppState, where the next save
 * starts from them.
 */
#include "history/EventListSave.h"

#include "common/AppSettings.h"
#include "common/AppState.h"
#include "common/Cp1252.h"
#include "common/FileDialogs.h"
#include "common/MessageService.h"
#include "events/EventListModel.h"
#include "history/FoundEventsModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

constexpr int Columns = EventListModel::ColumnCount;

// Lines go out in blocks of this size rather than one write each.
constexpr qsizetype FlushAt = 1 << 20;

// The block is emptied even when the write falls short, so a caller must stop at false: those
// bytes are not tried again.
bool flushBlock(QIODevice &out, QByteArray &block)
{
    const bool ok = out.write(block) == block.size();
    block.clear();
    return ok;
}

// Text longer than width is kept whole, so a long caption pushes the rest of the header line to
// the right.
void appendPadded(QString &line, const QString &text, int width)
{
    line.append(text);
    if (text.size() < width)
        line.append(QString(width - text.size(), u' '));
}

} // namespace

EventListSave::EventListSave(AppState &state, AppSettings *settings, MessageService &messages,
                             FileDialogs &dialogs)
    : m_state(state), m_settings(settings), m_messages(messages), m_dialogs(dialogs)
{
}

QStringList EventListSave::filters(Format format)
{
    if (format == Format::Csv)
        return {u"CSV Files (*.csv)"_s, u"All Files (*.*)"_s};
    return {u"Text Files (*.txt)"_s, u"All Files (*.*)"_s};
}

// With filter 0 and Text, "may" becomes "may.txt" while "may.old" stays as typed.
QString EventListSave::withExtension(const QString &chosen, int filterIndex, Format format)
{
    // Only the file's own name counts: a dot in a folder name is no extension.
    if (filterIndex != 0 || QFileInfo(chosen).fileName().contains(u'.'))
        return chosen;
    return chosen + (format == Format::Csv ? u".csv"_s : u".txt"_s);
}

QString EventListSave::backupName(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // Only the last dot counts: "may.list.txt" gives "may.list.BAK", and a name without a dot just
    // gains the ending.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot < 0 ? name : name.left(dot);
    return info.dir().filePath(base + u".BAK"_s);
}

bool EventListSave::writeText(QIODevice &out, const FoundEventsModel &list)
{
    const int rows = list.rowCount();
    // Each column as wide as its longest text; the captions do not count.
    std::array<int, Columns> widths{};
    // The widths must be final before the first line is built, as padding is added while the lines
    // are written. An empty list gives width 0 throughout and leaves the captions unpadded.
    for (int c = 0; c < Columns; ++c)
        widths[size_t(c)] = list.widestText(c);
    QString line;
    const auto build = [&](const auto &cell) {
        line.clear();
        for (int c = 0; c < Columns; ++c) {
            if (c > 0)
                line.append(u" \t"_s);
            appendPadded(line, cell(c), widths[size_t(c)]);
        }
    };
    QByteArray block;
    build([](int c) { return EventListModel::caption(c); });
    block.append(cp1252::encode(line));
    block.append("\r\n\n");
    for (int r = 0; r < rows; ++r) {
        build([&](int c) { return list.cellText(r, c); });
        block.append(cp1252::encode(line));
        block.append("\r\n");
        if (block.size() >= FlushAt && !flushBlock(out, block))
            return false;
    }
    // The rows since the last full block are still in memory here; without this write the end of
    // the list would be missing.
    return flushBlock(out, block);
}

QString EventListSave::csvField(const QString &text)
{
    QString field = text;
    // A cell that starts like a formula would be run by a spreadsheet
    // program; an apostrophe in front keeps it text.
    if (!field.isEmpty() && (field[0] == u'=' || field[0] == u'+' || field[0] == u'-' || field[0] == u'@' ||
                             field[0] == u'\t' || field[0] == u'\r'))
        field.prepend(u'\'');
    if (field.contains(u',') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r')) {
        // Inner quotes are doubled before the outer pair is added, or that pair would be doubled
        // too. The apostrophe is already in place, so it lands inside the quotes: =A1,B1 becomes
        // "'=A1,B1".
        field.replace(u"\""_s, u"\"\""_s);
        field = u'"' + field + u'"';
    }
    return field;
}

bool EventListSave::writeCsv(QIODevice &out, const FoundEventsModel &list)
{
    QByteArray block("\xEF\xBB\xBF");
    QString line;
    const auto addLine = [&](const auto &cell) {
        line.clear();
        for (int c = 0; c < Columns; ++c) {
            if (c > 0)
                line.append(u',');
            line.append(csvField(cell(c)));
        }
        line.append(u"\r\n"_s);
        block.append(line.toUtf8());
    };
    addLine([](int c) { return EventListModel::caption(c); });
    for (int r = 0; r < list.rowCount(); ++r) {
        addLine([&](int c) { return list.cellText(r, c); });
        if (block.size() >= FlushAt && !flushBlock(out, block))
            return false;
    }
    return flushBlock(out, block);
}

bool EventListSave::save(const FoundEventsModel &list, Format format)
{
    const bool text = format == Format::Text;
    int filterIndex = text ? m_state.EventsSaveFilter : 0;
    const QString caption = text ? u"Save Events"_s : u"Export Events"_s;
    const QString chosen =
        m_dialogs.getSaveFileName(caption, m_state.EventsSavePath, filters(format), filterIndex);
    // An empty name ends the save before the folder, filter or settings are touched.
    if (chosen.isEmpty())
        return false;
    m_state.EventsSavePath = QFileInfo(chosen).absolutePath();
    if (text)
        m_state.EventsSaveFilter = filterIndex;
    const QString path = withExtension(chosen, filterIndex, format);
    // Called on both ways out after a name was chosen. Without settings the folder is kept in
    // AppState only.
    const auto rememberFolder = [this] {
        if (m_settings)
            m_settings->writeEventsSavePath();
    };

    // The test uses the completed path, since the name chosen may have lacked the extension and so
    // not be the file that gets replaced.
    if (QFileInfo::exists(path)) {
        if (!m_messages.askYesNo(u"Warning"_s, u"Overwrite existing file?"_s, MsgIcon::Question, true)) {
            rememberFolder();
            return false;
        }
        // The listing being replaced is kept as name.BAK; an export is only
        // a copy for others and keeps none (as the users' export).
        const QString backup = backupName(path);
        // When the listing itself is saved as name.BAK, both paths are the same, and removing the
        // backup would delete the file to be kept. Otherwise the old backup goes first, because
        // QFile::rename does not replace an existing file.
        if (text && QFileInfo(backup) != QFileInfo(path)) {
            QFile::remove(backup);
            QFile::rename(path, backup);
        }
    }

    // Written whole or not at all: a failure leaves no half list behind.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written)
        written = text ? writeText(file, list) : writeCsv(file, list);
    // commit() puts the new file under its name, so it runs only after every row was written, and
    // its own failure counts as a failed save.
    written = written && file.commit();
    if (!written) {
        file.cancelWriting();
        m_messages.error(u"Error"_s, text ? u"Error writing events file."_s : u"Error writing CSV file."_s);
    }
    rememberFolder();
    return written;
}

} // namespace kvr
