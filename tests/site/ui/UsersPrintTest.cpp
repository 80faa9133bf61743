// "Print Users" of the users window, printed to PDF and read back: what is
// on the pages, how many there are, and where the columns stand.
#include "common/AppSettings.h"
#include "common/AppState.h"
#include "common/IniFile.h"
#include "printing/ListPrintout.h"
#include "printing/ui/ListPrinting.h"
#include "printing/ui/TPrintListForm.h"
#include "site/UserUpdate.h"
#include "site/UsersModel.h"
#include "site/ui/TDisplayUsersForm.h"
#include "site/ui/UsersPrintout.h"

#include "FakeMessageService.h"
#include "FakeShell.h"
#include "FixedClock.h"
#include "PdfPrintTarget.h"
#include "PdfWords.h"
#include "site/ScriptedLoggerChannel.h"
#include "site/SiteFixtures.h"

#include <QAction>
#include <QCheckBox>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

using test::code;

// PDF positions are in points, 72 to an inch of 25.4 mm, so 5 mm is about 14.17 points and 25 mm
// about 70.87.
constexpr double PointsPerMm = 72 / 25.4;

// The users window and the printout are the real ones; runDialog answers the options dialog and
// printer writes a PDF into dir. A test fills site, builds a window with makeWindow, triggers
// PrintMenuItem and reads words and pages back from printer.path(). Members are initialised in
// declaration order, so dir has to stay above ini and printer, whose paths come from it.
class UsersPrint : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp also keeps the test body from running, so a machine without the tool
        // reports skips rather than failures.
        if (!test::havePdfToText())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        ASSERT_TRUE(dir.isValid());
        state.AppDir = dir.path() + u'/';
        state.PrintFontName = u"DejaVu Sans Mono"_s;
        state.PrintFontSize = 10;
        SiteDataFile::setDefaults(site);
        // These two controllers give three door columns: Gate, Yard and Store. Indexes 1 and 4 are
        // also the positions in a user's mode bytes that fill those columns.
        site.Controllers[1].Type = 2; // two doors
        site.Controllers[1].Door1Name = u"Gate"_s;
        site.Controllers[1].Door2Name = u"Yard"_s;
        site.Controllers[4].Type = 5; // one door
        site.Controllers[4].Door1Name = u"Store"_s;
    }

    // The users window with "Print Users" printing to the PDF; the options
    // dialog answered with these choices.
    std::unique_ptr<TDisplayUsersForm> makeWindow(bool userCodes, bool blankUsers)
    {
        // The lambda outlives this call, so it copies the two choices and leaves its findings in
        // the fixture. Each makeWindow replaces runDialog, so a test that wants another answer has
        // to set it afterwards.
        printing.runDialog = [this, userCodes, blankUsers](TPrintListForm &d) {
            caption = d.windowTitle();
            // isHidden() asks whether the box itself was hidden, which works even if the dialog is
            // not on screen; isVisible() would be false then for both boxes.
            userOptionsShown = !d.PrintUserCodesCheckBox->isHidden() && !d.PrintBlankUsersCheckBox->isHidden();
            d.PrintUserCodesCheckBox->setChecked(userCodes);
            d.PrintBlankUsersCheckBox->setChecked(blankUsers);
            d.PrintButtonClick();
            return d.result() == QDialog::Accepted;
        };
        TDisplayUsersForm::Hooks hooks;
        // The state of the update box is neither remembered nor stored here, since printing has no
        // use for it.
        hooks.readUpdateControllersChecked = [] { return false; };
        hooks.writeUpdateControllersChecked = [](bool) {};
        // The window reaches the printing through this hook, which passes the fixed time so that
        // the title can be predicted, and keeps the result of print for the test.
        hooks.printUsers = [this](const UsersModel &model, QWidget *window) {
            printed = UsersPrintout::print(printing, model, window, now);
        };
        return std::make_unique<TDisplayUsersForm>(state, site, messages, dialogs, update, std::move(hooks));
    }

    // Rows of the list on one page in the print font and margins.
    int rowsPerPage(const UsersModel &model)
    {
        // Font and margins come from the same state as the real print, so the figure fits the PDF.
        // It is taken with both options on and then used for every mix, so the tests count on the
        // options not changing the row height.
        const ListPrintout list = UsersPrintout::build(model, true, true, now);
        return list.layout(printer.device(), ListPrintout::printMargins(state), ListPrintout::printFont(state))
            .rowsPerPage();
    }

    // The expected title is formatted with the system locale, so the test holds on a machine with
    // any date format as long as the printout uses the same short formats.
    QString title() const
    {
        const QLocale locale = QLocale::system();
        return u"KVR Users Listing - "_s + locale.toString(now.date(), QLocale::ShortFormat) + u' ' +
               locale.toString(now.time(), QLocale::ShortFormat);
    }

    // An empty name is what Qt's own file dialogs give on cancel, so no file question can stop a
    // test.
    struct NoDialogs : FileDialogs {
        QString getSaveFileName(const QString &, const QString &, const QStringList &, int &) override
        {
            return {};
        }
        QString getOpenFileName(const QString &, const QString &, const QStringList &) override { return {}; }
    };

    QTemporaryDir dir;
    AppState state;
    SiteData site;
    test::FakeMessageService messages;
    NoDialogs dialogs;
    test::ScriptedLoggerChannel channel;
    test::FakeShell shell;
    test::FixedClock clock{QDateTime(QDate(2026, 3, 4), QTime(9, 30), QTimeZone::utc()), QTimeZone::utc()};
    // The window needs a UserUpdate to be built, but the tests here make no edits, so its
    // callbacks stay empty.
    UserUpdate update{site, state, channel, shell, messages, clock, {}};
    IniFile ini{dir.filePath(u"KVR.INI"_s)};
    AppSettings settings{ini, state};
    test::PdfPrintTarget printer{dir.filePath(u"users.pdf"_s)};
    ListPrinting printing{state, settings, messages, printer};
    // This is a local time, unlike the UTC clock above, so its date and time read the same in any
    // time zone the test runs in.
    const QDateTime now{QDate(2026, 3, 4), QTime(9, 30)};
    QString caption;
    bool userOptionsShown = false;
    bool printed = false;
};

// Named users one page and four rows long, in every mix of the two options.
TEST_F(UsersPrint, PagesTitlesHeadingsAndRows)
{
    struct Case {
        bool userCodes;
        bool blankUsers;
    };
    for (const Case c : {Case{true, false}, Case{false, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(testing::Message() << "codes " << c.userCodes << ", blank users " << c.blankUsers);
        // The users of the previous mix are cleared first, so the row counts below depend on this
        // round alone.
        for (UserStruct &u : site.Users)
            u = UserStruct{};
        printed = false;
        auto window = makeWindow(c.userCodes, c.blankUsers);
        const int perPage = rowsPerPage(*window->model());
        // Further down, the last named slot is (perPage + 3) * 3, which has to stay below
        // UserCount. With 60 rows a page that is slot 189.
        ASSERT_GT(perPage, 10);
        const int named = perPage + 4;
        // Every third slot, so blank users lie between them.
        for (int i = 0; i < named; ++i)
            site.Users[size_t(i * 3)] = {u"Person%1"_s.arg(i, 3, 10, QChar(u'0')), code(QString::number(50000 + i)),
                                         {0, 0x09, 0, 0, 0x02, 0, 0, 0}, 0};
        // The users were written straight into site after the window was built, so the model has
        // to be told before it is printed.
        window->model()->refreshAll();

        window->PrintMenuItem->trigger();
        ASSERT_TRUE(printed);
        EXPECT_EQ(caption, u"Print Users"_s);
        EXPECT_TRUE(userOptionsShown);
        EXPECT_EQ(printer.lastDocName, u"KVR Users"_s);

        const int rows = c.blankUsers ? UserCount : named;
        // The division rounds up: with 60 rows a page, 64 named users give 123 / 60 = 2 pages, and
        // 800 slots give 859 / 60 = 14.
        const int pages = (rows + perPage - 1) / perPage;
        const QStringList text = test::pdfPages(printer.path());
        // This has to be fatal, because the loop and the checks after it index text by page.
        ASSERT_EQ(text.size(), pages);
        const QList<test::PdfWord> words = test::pdfWords(printer.path());
        for (int p = 0; p < pages; ++p) {
            EXPECT_TRUE(text[p].contains(title() + u" - Page %1 of %2"_s.arg(p + 1).arg(pages)))
                << text[p].toStdString();
            for (const QString &heading : {u"No"_s, u"Name"_s, u"Gate"_s, u"Yard"_s, u"Store"_s})
                EXPECT_TRUE(test::findWord(words, heading, p)) << heading.toStdString() << " on page " << p;
            EXPECT_EQ(test::findWord(words, u"Code"_s, p) != nullptr, c.userCodes);
            // One slot number per row, in the No column.
            const double noX = test::findWord(words, u"No"_s, p)->x;
            // A word counts as a slot number if it is exactly three digits and starts within half
            // a point of the No heading. That keeps out the five-digit codes and any digits in the
            // title or other columns.
            const auto slotNumbers =
                std::count_if(words.begin(), words.end(), [p, noX](const test::PdfWord &w) {
                    static const QRegularExpression three(u"^\\d{3}$"_s);
                    return w.page == p && std::abs(w.x - noX) < 0.5 && three.match(w.text).hasMatch();
                });
            // Each page but the last is full and the last holds the rest: with 60 rows a page, 4
            // of 64 named users or 20 of 800 slots.
            EXPECT_EQ(slotNumbers, p + 1 < pages ? perPage : rows - (pages - 1) * perPage);
        }
        EXPECT_TRUE(text[0].contains(u"Person000"_s));
        // The last row shows that nothing was cut off: slot 799 when blank users are printed,
        // otherwise the last person.
        EXPECT_TRUE(text[pages - 1].contains(c.blankUsers ? u"799"_s : u"Person%1"_s.arg(named - 1, 3, 10, QChar(u'0'))));
        // 50000 is the code of the first person, so it may appear in the text just when codes were
        // asked for.
        EXPECT_EQ(text.join(u'\n').contains(u"50000"_s), c.userCodes);
        EXPECT_TRUE(text[0].contains(u"Momentary"_s));
        EXPECT_TRUE(text[0].contains(u"Toggle"_s));
        EXPECT_TRUE(messages.shown.isEmpty());
    }
}

// The refusing runDialog is set after makeWindow, which would otherwise overwrite it. The count in
// printer shows that no print was even begun.
TEST_F(UsersPrint, CancelledOptionsPrintNothing)
{
    auto window = makeWindow(false, true);
    printing.runDialog = [](TPrintListForm &) { return false; };
    window->PrintMenuItem->trigger();
    EXPECT_FALSE(printed);
    EXPECT_EQ(printer.prints, 0);
}

// The rows follow the window's order: sorted by name, descending.
TEST_F(UsersPrint, RowsInTheWindowsOrder)
{
    // The slots hold Bravo, Alpha, Charlie, so slot order, its reverse and ascending names all
    // differ from the order expected below.
    site.Users[10] = {u"Bravo"_s, code(u"1111"_s), {}, 0};
    site.Users[20] = {u"Alpha"_s, code(u"2222"_s), {}, 0};
    site.Users[30] = {u"Charlie"_s, code(u"3333"_s), {}, 0};
    auto window = makeWindow(false, false);
    // The first click sorts ascending by name and the second on the same column turns it round.
    window->UsersListViewColumnClick(UsersModel::NameColumn);
    window->UsersListViewColumnClick(UsersModel::NameColumn);
    window->PrintMenuItem->trigger();
    const QStringList text = test::pdfPages(printer.path());
    ASSERT_EQ(text.size(), 1);
    const qsizetype c = text[0].indexOf(u"Charlie"_s), b = text[0].indexOf(u"Bravo"_s),
                    a = text[0].indexOf(u"Alpha"_s);
    // indexOf gives -1 for a missing name, so with c at least 0 the rising chain also proves that
    // all three were found.
    EXPECT_TRUE(c >= 0 && c < b && b < a) << text[0].toStdString();
}

// Every column keeps its place relative to the left margin: the title, the
// headings and the rows all move with it, and each column starts after the
// widest text of the one before and a gap.
TEST_F(UsersPrint, ColumnsFollowTheLeftMargin)
{
    // User 7 has the widest texts and user 8, the later row, short ones, so widths taken from the
    // last row would fail. Each door takes two bits of a mode byte, the first door the low two:
    // 0x01 is Momentary at Gate, while user 8's 0x06 is Toggle at Gate and Momentary at Yard.
    site.Users[7] = {u"Wide-Name-Of-A-User"_s, code(u"123456789"_s), {0, 0x01, 0, 0, 0x02, 0, 0, 0}, 0};
    site.Users[8] = {u"Al"_s, code(u"4321"_s), {0, 0x06, 0, 0, 0, 0, 0, 0}, 0};
    const QStringList headings{u"No"_s, u"Name"_s, u"Code"_s, u"Gate"_s, u"Yard"_s, u"Store"_s};
    // Prints once with the given margin and returns the left edge of each heading, in the order of
    // headings. Both calls write to the same PDF, so the words are read before the next print
    // replaces them.
    const auto columnsAt = [&](int leftMm) {
        state.PrintLeftMargin = leftMm;
        auto window = makeWindow(true, false);
        window->PrintMenuItem->trigger();
        EXPECT_TRUE(printed);
        const QList<test::PdfWord> words = test::pdfWords(printer.path());
        QList<double> x;
        for (const QString &h : headings) {
            const test::PdfWord *w = test::findWord(words, h);
            EXPECT_TRUE(w) << h.toStdString();
            // A missing heading is entered as -1, which keeps the list at full length so that the
            // fixed indexes below stay valid.
            x.append(w ? w->x : -1);
        }
        // The title starts at the margin, like the first column.
        const test::PdfWord *kvr = test::findWord(words, u"KVR"_s);
        EXPECT_TRUE(kvr);
        if (kvr) {
            EXPECT_NEAR(kvr->x, x[0], 0.5);
        }
        // The cells of user 7 stand under their headings, on one line.
        const test::PdfWord *slot = test::findWord(words, u"007"_s);
        EXPECT_TRUE(slot);
        if (!slot)
            return x;
        EXPECT_NEAR(slot->x, x[0], 0.5);
        // The number is the index into headings. Yard, index 4, is left out because user 7 has no
        // mode bits set for that door.
        for (const auto &[cell, heading] : {std::pair{u"Wide-Name-Of-A-User"_s, 1}, std::pair{u"123456789"_s, 2},
                                            std::pair{u"Momentary"_s, 3}, std::pair{u"Toggle"_s, 5}}) {
            const QString &text = cell; // clang 14 cannot capture a structured binding
            // User 8 also has a Momentary and a Toggle, under other doors, so a cell has to match
            // the height of slot 007 as well as the text.
            const auto w = std::find_if(words.begin(), words.end(), [&](const test::PdfWord &word) {
                return word.text == text && std::abs(word.y - slot->y) < 0.5;
            });
            EXPECT_NE(w, words.end()) << cell.toStdString();
            if (w != words.end()) {
                EXPECT_NEAR(w->x, x[heading], 0.5) << cell.toStdString();
            }
        }
        // Code starts after the widest name.
        if (const test::PdfWord *wide = test::findWord(words, u"Wide-Name-Of-A-User"_s)) {
            EXPECT_GT(x[2], wide->xMax);
        }
        // A door column is at least as wide as "Momentary".
        if (const test::PdfWord *m = test::findWord(words, u"Momentary"_s)) {
            EXPECT_GT(x[4] - x[3], m->xMax - m->x);
        }
        return x;
    };
    const QList<double> at5 = columnsAt(5);
    const QList<double> at30 = columnsAt(30);
    // The allowance of 1.5 points is about half a millimetre.
    EXPECT_NEAR(at5[0], 5 * PointsPerMm, 1.5);
    for (qsizetype i = 0; i < headings.size(); ++i) {
        if (i > 0) {
            EXPECT_GT(at5[i], at5[i - 1]) << headings[i].toStdString();
        }
        // Comparing two prints cancels out the column widths, so just the 25 mm between the
        // margins is left, for each column alike.
        EXPECT_NEAR(at30[i] - at5[i], 25 * PointsPerMm, 1.5) << headings[i].toStdString();
    }
}

} // namespace
} // namespace kvr
