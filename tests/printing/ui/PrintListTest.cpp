#include "common/AppSettings.h"
#include "common/AppState.h"
#include "common/IniFile.h"
#include "printing/ListPrintout.h"
#include "common/ui/FontChoiceDialog.h"
#include "printing/ui/ListPrinting.h"
#include "printing/ui/TPrintListForm.h"

#include "FakeMessageService.h"
#include "PdfPrintTarget.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QValidator>

#include <gtest/gtest.h>

using namespace kvr;

namespace {

// Builds a new state, settings file, message service and printer for each test, all within one
// temporary directory.
class PrintList : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString iniText() const
    {
        QFile f(m_dir.filePath(QStringLiteral("KVR.INI")));
        // A file that cannot be opened reads as empty text, so a missing settings file fails the
        // caller's contains() checks.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    static void setMargins(TPrintListForm &d, const char *l, const char *r, const char *t, const char *b)
    {
        // setText() does not go through the validator, which lets a test enter text that could not
        // be typed. The order is left, right, top, bottom, the same as in marginTexts().
        d.LeftMarginEdit->setText(QString::fromLatin1(l));
        d.RightMarginEdit->setText(QString::fromLatin1(r));
        d.TopMarginEdit->setText(QString::fromLatin1(t));
        d.BottomMarginEdit->setText(QString::fromLatin1(b));
    }
    static QStringList marginTexts(const TPrintListForm &d)
    {
        return {d.LeftMarginEdit->text(), d.RightMarginEdit->text(), d.TopMarginEdit->text(),
                d.BottomMarginEdit->text()};
    }

    // Members are built in the order they are declared. The directory has to come first because
    // the settings file and the printer take their paths from it, and the settings need both the
    // file and the state.
    QTemporaryDir m_dir;
    AppState m_state;
    IniFile m_ini{m_dir.filePath(QStringLiteral("KVR.INI"))};
    AppSettings m_settings{m_ini, m_state};
    test::FakeMessageService m_messages;
    // The margins are the strip this printer cannot reach, 4 mm on each side.
    test::PdfPrintTarget m_printer{m_dir.filePath(QStringLiteral("out.pdf")), QMarginsF(4, 4, 4, 4)};
};

} // namespace

TEST_F(PrintList, FillsFromThePrintSettings)
{
    m_state.PrintFontName = QStringLiteral("Courier New");
    m_state.PrintFontSize = 10;
    // The style is a set of bits: 1 is bold and 2 is italic, so 3 further down gives both.
    m_state.PrintFontStyle = 1;
    TPrintListForm dialog(m_state, m_settings, m_messages, m_printer);
    EXPECT_EQ(dialog.PrinterNameLabel->text(), QStringLiteral("PDF Printer"));
    EXPECT_EQ(dialog.FontNameLabel->text(), QStringLiteral("Courier New"));
    EXPECT_EQ(dialog.FontSizeLabel->text(), QStringLiteral("10pt, Bold"));
    // never set: the designed 10 in every edit
    EXPECT_EQ(marginTexts(dialog).join(u','), QStringLiteral("10,10,10,10"));
    EXPECT_TRUE(dialog.PrintBlankUsersCheckBox->isChecked());
    EXPECT_FALSE(dialog.PrintUserCodesCheckBox->isChecked());
    EXPECT_EQ(dialog.errorNumber(), 0);
    EXPECT_TRUE(m_messages.shown.isEmpty());

    EXPECT_EQ(TPrintListForm::sizeText(8, 3), QStringLiteral("8pt, Bold, Italic"));
    EXPECT_EQ(TPrintListForm::sizeText(12, 2), QStringLiteral("12pt, Italic"));
}

TEST_F(PrintList, ValuesThatCannotBeShownAddUpToTheErrorNumber)
{
    m_printer.name.clear(); // no printer installed
    m_state.PrintFontSize = 0;
    // The edits hold two digits, so 150 cannot be shown; the edit keeps its 10.
    m_state.PrintTopMargin = 150;
    TPrintListForm dialog(m_state, m_settings, m_messages, m_printer);
    // Three things are wrong at once: no printer, font size 0 and a top margin of 150. Each adds
    // its own power of two, so the sum, 133, still tells which ones they were. One message reports
    // them together.
    EXPECT_EQ(dialog.errorNumber(), 1 + 4 + 128);
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_EQ(m_messages.shown[0].title, QStringLiteral("Error"));
    EXPECT_EQ(m_messages.shown[0].icon, MsgIcon::Error);
    EXPECT_EQ(m_messages.shown[0].text,
              QStringLiteral("Error opening Print Dialog Window\r\n\r\nError Reference Number = 133"));
    // the rest still filled in, and the dialog is usable
    EXPECT_EQ(dialog.FontNameLabel->text(), QStringLiteral("Courier New"));
    EXPECT_EQ(dialog.TopMarginEdit->text(), QStringLiteral("10"));
}

TEST_F(PrintList, MarginsComeBackInTheirOwnEditsNextTime)
{
    ListPrinting printing(m_state, m_settings, m_messages, m_printer);
    // Takes the place of running the dialog: fills the edits, clicks Print and reports whether
    // that accepted it. Four different margins are used so that two swapped sides would be
    // noticed.
    printing.runDialog = [](TPrintListForm &d) {
        setMargins(d, "5", "7", "12", "15");
        d.PrintButtonClick();
        return d.result() == QDialog::Accepted;
    };
    ASSERT_TRUE(printing.askOptions(nullptr, QStringLiteral("Print Events"), false));
    EXPECT_EQ(m_state.PrintLeftMargin, 5);
    EXPECT_EQ(m_state.PrintRightMargin, 7);
    EXPECT_EQ(m_state.PrintTopMargin, 12);
    EXPECT_EQ(m_state.PrintBottomMargin, 15);

    TPrintListForm next(m_state, m_settings, m_messages, m_printer);
    EXPECT_EQ(marginTexts(next).join(u','), QStringLiteral("5,7,12,15"));

    // They reach the settings file at exit.
    MainWindowSettings window;
    // Accepting the dialog changes only the state in memory; this call stores the margins in the
    // file.
    m_settings.writeAtClose(window);
    const QString ini = iniText();
    for (const char *key : {"LeftMargin=5", "RightMargin=7", "TopMargin=12", "BottomMargin=15"})
        EXPECT_TRUE(ini.contains(QString::fromLatin1(key))) << key;
}

TEST_F(PrintList, EmptyMarginIsZeroAndAnInvalidOneKeepsTheDialogOpen)
{
    TPrintListForm dialog(m_state, m_settings, m_messages, m_printer);
    setMargins(dialog, "5", "", "12", "15");
    dialog.PrintButtonClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The empty edit is not just read as zero, it is also rewritten to show the value used.
    EXPECT_EQ(dialog.RightMarginEdit->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.margins().right, 0);

    // Text that got past the key filter (the edits take digits only).
    TPrintListForm second(m_state, m_settings, m_messages, m_printer);
    second.show();
    // Two edits are invalid, right and top, yet only one message is expected: checking stops at
    // the first bad one and puts the focus there.
    setMargins(second, "5", "-1", "1x", "15");
    second.PrintButtonClick();
    EXPECT_NE(second.result(), QDialog::Accepted);
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_EQ(m_messages.shown[0].text, QStringLiteral("Not a valid positive integer"));
    EXPECT_EQ(m_messages.shown[0].title, QStringLiteral("Error"));
    EXPECT_EQ(second.focusWidget(), second.RightMarginEdit); // the first invalid, left to right

    struct Case {
        const char *text;
        int value; // -1: invalid
    };
    // A plain toInt() would accept " 5" and "+3", so these cases require digits only. "07" is
    // decimal 7. An invalid text gives no value, shown here as -1, which no valid margin can be.
    for (const Case c : {Case{"", 0}, Case{"0", 0}, Case{"07", 7}, Case{"99", 99}, Case{"-1", -1}, Case{" 5", -1},
                         Case{"1x", -1}, Case{"+3", -1}})
        EXPECT_EQ(TPrintListForm::marginValue(QString::fromLatin1(c.text)).value_or(-1), c.value) << c.text;
    // The edits take two digits and nothing else.
    EXPECT_EQ(dialog.LeftMarginEdit->maxLength(), 2);
    // validate() takes both arguments by non-const reference, so they must be variables. Invalid,
    // as opposed to Intermediate, is what makes the edit refuse the key.
    QString typed = QStringLiteral("1a");
    int pos = 2;
    EXPECT_EQ(dialog.LeftMarginEdit->validator()->validate(typed, pos), QValidator::Invalid);
}

TEST_F(PrintList, FontKeepsBoldAndItalicOnlyAndIsWrittenAtOnce)
{
    TPrintListForm dialog(m_state, m_settings, m_messages, m_printer);
    QList<int> offered;
    // Replaces the font dialog; returning true means OK. It sets bold and underline, and only bold
    // may survive, which leaves style 1.
    dialog.runFontDialog = [&offered](FontChoiceDialog &d) {
        offered = d.offeredSizes();
        d.selectSize(14);
        d.setBold(true);
        d.setUnderline(true);
        return true;
    };
    dialog.FontButtonClick();
    EXPECT_EQ(offered.first(), 6);
    EXPECT_EQ(offered.last(), 24);
    EXPECT_EQ(m_state.PrintFontSize, 14);
    EXPECT_EQ(m_state.PrintFontStyle, 1);
    EXPECT_EQ(dialog.FontSizeLabel->text(), QStringLiteral("14pt, Bold"));
    EXPECT_EQ(dialog.FontNameLabel->text(), m_state.PrintFontName);
    // Read without writing the settings at close, so the font must already have been saved by the
    // click.
    const QString ini = iniText();
    EXPECT_TRUE(ini.contains(QStringLiteral("[Print]")));
    EXPECT_TRUE(ini.contains(QStringLiteral("FontSize=14")));
    EXPECT_TRUE(ini.contains(QStringLiteral("FontStyle=1")));

    // Cancel changes nothing.
    dialog.runFontDialog = [](FontChoiceDialog &d) {
        d.selectSize(6);
        return false;
    };
    dialog.FontButtonClick();
    EXPECT_EQ(m_state.PrintFontSize, 14);
}

TEST_F(PrintList, SetupShowsTheChosenPrinter)
{
    TPrintListForm dialog(m_state, m_settings, m_messages, m_printer);
    // With no printer scripted in setupChooses, the setup counts as cancelled and the label must
    // keep the old name. It is still counted, hence 2 at the end.
    dialog.SetupButtonClick(); // cancelled
    EXPECT_EQ(dialog.PrinterNameLabel->text(), QStringLiteral("PDF Printer"));
    m_printer.setupChooses = QStringLiteral("Office Laser");
    dialog.SetupButtonClick();
    EXPECT_EQ(dialog.PrinterNameLabel->text(), QStringLiteral("Office Laser"));
    EXPECT_EQ(m_printer.setups, 2);
}

TEST_F(PrintList, MarginsOutsideThePrinterAskFirst)
{
    // The printer cannot reach 4 mm around the sheet; a 3 mm left margin lies outside.
    ListPrintout list;
    list.title = QStringLiteral("T");
    list.columns = {PrintColumn{}};
    list.rows = {{QStringLiteral("x")}};
    ListPrinting printing(m_state, m_settings, m_messages, m_printer);
    m_state.PrintLeftMargin = 3;

    // Answers are scripted before the call, because the question is asked and answered inside
    // printList().
    m_messages.answers = {MsgNo};
    EXPECT_FALSE(printing.printList(nullptr, QStringLiteral("KVR Events"), list));
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_EQ(m_messages.shown[0].title, QStringLiteral("Warning"));
    EXPECT_EQ(m_messages.shown[0].icon, MsgIcon::Question);
    EXPECT_EQ(m_messages.shown[0].text,
              QStringLiteral("The specified margins are outside those of the printer.\r\rDo you want to continue?"));
    EXPECT_EQ(m_printer.prints, 0); // No prints nothing

    m_messages.answers = {MsgYes};
    EXPECT_TRUE(printing.printList(nullptr, QStringLiteral("KVR Events"), list));
    // The counter runs on through the test: 0 after No, 1 after Yes, 2 after the print without a
    // question.
    EXPECT_EQ(m_printer.prints, 1);

    // Inside the printer's reach: no question.
    m_state.PrintLeftMargin = 10;
    m_messages.shown.clear();
    EXPECT_TRUE(printing.printList(nullptr, QStringLiteral("KVR Events"), list));
    EXPECT_TRUE(m_messages.shown.isEmpty());

    // No room for one row: told, nothing printed.
    m_state.PrintTopMargin = 99;
    m_state.PrintBottomMargin = 99;
    m_state.PrintFontSize = 24;
    m_state.PrintFontName = QStringLiteral("DejaVu Sans Mono");
    // 60 reserved lines of 24 point text need at least 1440 points, about 508 mm. The margins
    // alone take 198 mm, which on A4 leaves 99 mm, so not even the lines above the first row fit.
    list.reservedLines = 60;
    EXPECT_FALSE(printing.printList(nullptr, QStringLiteral("KVR Events"), list));
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_EQ(m_messages.shown[0].text, ListPrinting::NoRoomText);
    // Still 2: the refusal comes before anything is printed.
    EXPECT_EQ(m_printer.prints, 2);
}

TEST_F(PrintList, TheMarginQuestionIsForThePrinterThatPrints)
{
    // 10 mm margins fit the printer set up (4 mm out of reach) but not the
    // one the operator picks in the preview's print dialog (12 mm).
    ListPrintout list;
    list.title = QStringLiteral("T");
    list.columns = {PrintColumn{}};
    list.rows = {{QStringLiteral("x")}};
    ListPrinting printing(m_state, m_settings, m_messages, m_printer);
    m_state.PrintLeftMargin = 10;
    // The printer changes while the preview is open, so a check made before that would compare 10
    // mm with 4 mm and ask nothing. The question appears only if the margins are compared with the
    // device about to print, where 10 mm falls short of 12 mm.
    m_printer.previewChooses = QMarginsF(12, 12, 12, 12);
    m_messages.answers = {MsgNo};
    EXPECT_FALSE(printing.printList(nullptr, QStringLiteral("KVR Users"), list));
    ASSERT_EQ(m_messages.shown.size(), 1);
    EXPECT_EQ(m_messages.shown[0].text, ListPrinting::MarginsQuestion);
    // The answer No has to stop the print even this late, after the printer has been chosen.
    EXPECT_EQ(m_printer.prints, 0);
}
