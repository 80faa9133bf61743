#include "history/EventListSave.h"

#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "events/EventKinds.h"
#include "history/FoundEventsModel.h"

#include "support/FakeMessageService.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

// Answers the save dialog with preset values. An empty answer plays the operator cancelling.
class FixedSaveDialog : public FileDialogs {
public:
    QString getSaveFileName(const QString &caption, const QString &folder, const QStringList &filters,
                            int &filterIndex) override
    {
        // Recorded before filterIndex is overwritten below, so the entry shows the file type the
        // caller proposed, in the form caption|folder|filters|index.
        asked.append(caption + u'|' + folder + u'|' + filters.join(u';') + u'|' +
                     QString::number(filterIndex));
        filterIndex = answerIndex;
        return answer;
    }
    QString getOpenFileName(const QString &, const QString &, const QStringList &) override { return {}; }
    QString answer;
    int answerIndex = 0;
    QStringList asked;
};

// The rows hold what intern() returned from events.texts, so rows and texts belong together and
// are returned in one object.
FoundEvents twoRows()
{
    FoundEvents events;
    FoundEvent a;
    // The time on the wall is stored as if it were UTC, so 10:30:05 is displayed unchanged in
    // whatever zone the test runs.
    a.wallSecs = QDateTime(QDate(2024, 7, 10), QTime(10, 30, 5), QTimeZone::utc()).toSecsSinceEpoch();
    a.kind = 1;
    // Counted from zero: index 2 is shown as controller 3.
    a.controller = 2;
    // The comma and the quotes are there to force quoting in the CSV test.
    a.eventText = events.texts.intern("Anna, \"Boss\"");
    a.actionText = events.texts.intern("Access Granted");
    // Texts are kept as single bytes; E9 is the é of "Café".
    a.doorText = events.texts.intern("Caf\xE9");
    // The copy keeps controller 2, yet the expected output leaves that cell blank, since a logger
    // event belongs to no controller.
    FoundEvent b = a;
    b.wallSecs += 3600;
    b.kind = LoggerEventKind;
    b.eventText = events.texts.intern("=Logger Power Up");
    b.actionText = events.texts.intern("");
    b.doorText = events.texts.intern("");
    events.rows = {a, b};
    return events;
}

class EventListSaveTest : public ::testing::Test {
protected:
    EventListSaveTest() : model(state, twoRows()), saver(state, nullptr, messages, dialogs)
    {
        state.EventsSavePath = dir.path();
    }
    QByteArray read(const QString &name) const
    {
        QFile f(dir.filePath(name));
        // The marker keeps a missing file apart from an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(dir.filePath(name));
        // A failed ASSERT leaves only this helper, not the test that called it. The folder must
        // already exist.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Members are built in this order: the model and the saver are given the state, and the saver
    // also the messages and dialogs, so it comes last.
    QTemporaryDir dir;
    AppState state;
    FoundEventsModel model;
    test::FakeMessageService messages;
    FixedSaveDialog dialogs;
    EventListSave saver;
};

TEST_F(EventListSaveTest, TextColumnsAsWideAsTheirLongestText)
{
    const QString date0 = model.cellText(0, 0);
    ASSERT_TRUE(date0.endsWith(u" 10:30:05"_s));
    // The date's own format is taken from the model; only the time is fixed by the test.
    const int dateWidth = int(qMax(date0.size(), model.cellText(1, 0).size()));
    // leftJustified() pads but never cuts, so the caption "Controller" stays whole in a column one
    // character wide, and "Anna, \"Boss\"" with its 12 characters gets four spaces to reach 16.
    const auto pad = [](QString s, int w) { return s.leftJustified(w, u' '); };
    // Event 16 ("=Logger Power Up"), Action 14, Controller 1, Door 4.
    const auto line = [&](const QStringList &cells) {
        const int widths[] = {dateWidth, 16, 14, 1, 4};
        QString text;
        for (int c = 0; c < 5; ++c)
            text += (c ? u" \t"_s : QString()) + pad(cells[c], widths[c]);
        return text;
    };
    // The caption line ends in an extra line feed, which makes the blank line below it. Empty
    // cells are padded too, so the logger's row ends in spaces.
    const QString expected =
        line({u"Date & Time"_s, u"Event"_s, u"Action"_s, u"Controller"_s, u"Door"_s}) + u"\r\n\n"_s +
        line({date0, u"Anna, \"Boss\""_s, u"Access Granted"_s, u"3"_s, u"Café"_s}) + u"\r\n"_s +
        line({model.cellText(1, 0), u"=Logger Power Up"_s, {}, {}, {}}) + u"\r\n"_s;
    EXPECT_TRUE(expected.contains(u"\tController \tDoor\r\n\n"_s)) << "captions longer than the column";
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(EventListSave::writeText(out, model));
    EXPECT_EQ(out.data(), expected.toLatin1());
}

TEST_F(EventListSaveTest, CsvQuotedUtf8WithByteOrderMark)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(EventListSave::writeCsv(out, model));
    // Only the field with a comma or quotes is quoted, its inner quotes doubled. The apostrophe
    // before "=Logger" makes a spreadsheet take it as text, not as a formula; "-1" below gets one
    // for the same reason.
    const QString expected = u"\uFEFFDate & Time,Event,Action,Controller,Door\r\n"_s + model.cellText(0, 0) +
                             u",\"Anna, \"\"Boss\"\"\",Access Granted,3,Café\r\n"_s + model.cellText(1, 0) +
                             u",'=Logger Power Up,,,\r\n"_s;
    EXPECT_EQ(out.data(), expected.toUtf8());
    EXPECT_EQ(EventListSave::csvField(u"two\nlines"_s), u"\"two\nlines\""_s);
    EXPECT_EQ(EventListSave::csvField(u"-1"_s), u"'-1"_s);
}

TEST_F(EventListSaveTest, ExtensionOnlyForTheFirstTypeAndANameWithoutDot)
{
    struct Case {
        const char *chosen;
        int index;
        const char *written;
    };
    // A dot counts only in the file name, so "/a.b/events" still gets .txt, while "events." has
    // its dot and is left alone. Index 1, the second file type, never adds anything.
    const Case cases[] = {
        {"/a/events", 0, "/a/events.txt"},     {"/a/events.", 0, "/a/events."},
        {"/a/ev.log", 0, "/a/ev.log"},         {"/a/events", 1, "/a/events"},
        {"/a.b/events", 0, "/a.b/events.txt"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(
            EventListSave::withExtension(QString::fromLatin1(c.chosen), c.index, EventListSave::Format::Text),
            QString::fromLatin1(c.written));
    EXPECT_EQ(EventListSave::withExtension(u"/a/x"_s, 0, EventListSave::Format::Csv), u"/a/x.csv"_s);
    EXPECT_EQ(EventListSave::backupName(u"/a/list.txt"_s), u"/a/list.BAK"_s);
    // The backup name replaces the extension, or is appended when there is none, so both names
    // here lead to the same list.BAK.
    EXPECT_EQ(EventListSave::backupName(u"/a/list"_s), u"/a/list.BAK"_s);
}

TEST_F(EventListSaveTest, SaveAppendsTxtAndRemembersFolderAndType)
{
    const QString sub = dir.filePath(u"lists"_s);
    QDir().mkpath(sub);
    dialogs.answer = sub + u"/events"_s;
    ASSERT_TRUE(saver.save(model, EventListSave::Format::Text));
    EXPECT_EQ(dialogs.asked.value(0),
              u"Save Events|"_s + dir.path() + u"|Text Files (*.txt);All Files (*.*)|0"_s);
    EXPECT_TRUE(QFile::exists(sub + u"/events.txt"_s));
    EXPECT_EQ(state.EventsSavePath, sub);
    // The file was new, so no overwrite question came up.
    EXPECT_TRUE(messages.shown.isEmpty());

    dialogs.answer = sub + u"/plain"_s;
    dialogs.answerIndex = 1;
    ASSERT_TRUE(saver.save(model, EventListSave::Format::Text));
    EXPECT_TRUE(QFile::exists(sub + u"/plain"_s));
    EXPECT_EQ(state.EventsSaveFilter, 1);
}

TEST_F(EventListSaveTest, OverwriteKeepsTheOldFileAsBak)
{
    write(u"list.txt"_s, "old list");
    // An earlier backup is replaced without a question of its own; the single message below is
    // about list.txt.
    write(u"list.BAK"_s, "older list");
    dialogs.answer = dir.filePath(u"list.txt"_s);
    messages.answers = {MsgYes};
    ASSERT_TRUE(saver.save(model, EventListSave::Format::Text));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, u"Overwrite existing file?"_s);
    EXPECT_EQ(messages.shown[0].title, u"Warning"_s);
    // No is the default, so pressing Enter without reading keeps the file.
    EXPECT_EQ(messages.shown[0].defaultButton, MsgNo);
    EXPECT_EQ(read(u"list.BAK"_s), "old list");
    EXPECT_TRUE(read(u"list.txt"_s).startsWith("Date & Time"));
}

TEST_F(EventListSaveTest, NoWritesNothingButKeepsTheFolder)
{
    const QString sub = dir.filePath(u"other"_s);
    QDir().mkpath(sub);
    write(u"other/list.txt"_s, "old list");
    dialogs.answer = sub + u"/list.txt"_s;
    messages.answers = {MsgNo};
    EXPECT_FALSE(saver.save(model, EventListSave::Format::Text));
    EXPECT_EQ(read(u"other/list.txt"_s), "old list");
    EXPECT_FALSE(QFile::exists(sub + u"/list.BAK"_s));
    // The folder is remembered once the dialog has returned a name, even though the overwrite was
    // then refused.
    EXPECT_EQ(state.EventsSavePath, sub);

    dialogs.answer.clear(); // the dialog cancelled
    EXPECT_FALSE(saver.save(model, EventListSave::Format::Text));
    // Still the one question from the first attempt: cancelling the dialog shows no message.
    EXPECT_EQ(messages.shown.size(), 1);
}

TEST_F(EventListSaveTest, AFileThatCannotBeWrittenIsReported)
{
    // Saving does not create missing folders, so opening the file fails. As no such file exists,
    // the error is the only message.
    dialogs.answer = dir.filePath(u"no/such/folder/list.txt"_s);
    EXPECT_FALSE(saver.save(model, EventListSave::Format::Text));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, u"Error writing events file."_s);
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Error);
}

} // namespace
} // namespace kvr
