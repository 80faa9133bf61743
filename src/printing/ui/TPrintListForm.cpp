/*
 * Builds the print options dialog in code, fills it from the application state and checks the
 * margins before it can be accepted. The constructor creates the widgets, calls fill to show the
 * stored values, and reports values it could not show in one message at the end. Margins stay in
 * the edits until the caller reads them after OK, while a chosen font goes into the state and the
 * settings immediately, even if the dialog is cancelled later. The dialogs it opens itself are
 * reached through the print target and a replaceable function, so it can be driven without a user.
 */
#include "printing/ui/TPrintListForm.h"

#include "common/AppSettings.h"
#include "common/AppState.h"
#include "common/MessageService.h"
#include "common/ui/DialogPlacement.h"
#include "printing/PrintTarget.h"
#include "common/ui/FontChoiceDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

constexpr int PrintMinFontSize = 6;
constexpr int PrintMaxFontSize = 24;
// Text each margin edit starts with, and keeps when fill has no usable stored value for it.
constexpr int DesignedMargin = 10;

} // namespace

TPrintListForm::TPrintListForm(AppState &state, AppSettings &settings, MessageService &messages,
                               PrintTarget &printer, QWidget *parent)
    : QDialog(parent), m_state(state), m_settings(settings), m_messages(messages), m_printer(printer)
{
    setObjectName(u"PrintListForm"_s);
    setWindowTitle(u"Print"_s);

    auto *printerLabel = new QLabel(u"Printer:"_s, this);
    PrinterNameLabel = new QLabel(this);
    PrinterNameLabel->setObjectName(u"PrinterNameLabel"_s);
    auto *fontLabel = new QLabel(u"Font:"_s, this);
    FontNameLabel = new QLabel(this);
    FontNameLabel->setObjectName(u"FontNameLabel"_s);
    FontSizeLabel = new QLabel(this);
    FontSizeLabel->setObjectName(u"FontSizeLabel"_s);

    auto *marginsBox = new QGroupBox(u"Page Margins"_s, this);
    auto *marginsGrid = new QGridLayout(marginsBox);
    // Left, right, top, bottom: captions, names, edits, marginEdits and the margins array in fill
    // all share this order, so a change here has to be made in each of them.
    const std::array<QString, 4> captions{u"&Left:"_s, u"&Right:"_s, u"&Top:"_s, u"&Bottom:"_s};
    const std::array<QString, 4> names{u"LeftMarginEdit"_s, u"RightMarginEdit"_s, u"TopMarginEdit"_s,
                                       u"BottomMarginEdit"_s};
    std::array<QLineEdit *, 4> edits{};
    for (size_t i = 0; i < edits.size(); ++i) {
        auto *edit = new QLineEdit(QString::number(DesignedMargin), marginsBox);
        edit->setObjectName(names[i]);
        // Two characters limit a margin to 0 to 99 mm, which is why fill reports a stored value
        // above 99.
        edit->setMaxLength(2);
        // Digits only; erasing is always allowed.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), edit));
        edit->setFixedWidth(36);
        auto *label = new QLabel(captions[i], marginsBox);
        label->setBuddy(edit);
        // Two margins per row, three grid columns each (caption, edit, unit): index 3, the bottom
        // margin, lands in row 1 with its caption in column 3, its edit in column 4 and "mm" in
        // column 5.
        const int row = int(i) / 2;
        const int column = (int(i) % 2) * 3;
        marginsGrid->addWidget(label, row, column);
        marginsGrid->addWidget(edit, row, column + 1);
        marginsGrid->addWidget(new QLabel(u"mm"_s, marginsBox), row, column + 2);
        edits[i] = edit;
    }
    LeftMarginEdit = edits[0];
    RightMarginEdit = edits[1];
    TopMarginEdit = edits[2];
    BottomMarginEdit = edits[3];

    PrintUserCodesCheckBox = new QCheckBox(u"Print &User Codes"_s, this);
    PrintUserCodesCheckBox->setObjectName(u"PrintUserCodesCheckBox"_s);
    PrintBlankUsersCheckBox = new QCheckBox(u"Print &Blank Users"_s, this);
    PrintBlankUsersCheckBox->setObjectName(u"PrintBlankUsersCheckBox"_s);
    PrintBlankUsersCheckBox->setChecked(true);

    PrintButton = new QPushButton(u"&Print"_s, this);
    PrintButton->setObjectName(u"PrintButton"_s);
    PrintButton->setDefault(true);
    CancelButton = new QPushButton(u"&Cancel"_s, this);
    CancelButton->setObjectName(u"CancelButton"_s);
    SetupButton = new QPushButton(u"&Setup"_s, this);
    SetupButton->setObjectName(u"SetupButton"_s);
    FontButton = new QPushButton(u"&Font"_s, this);
    FontButton->setObjectName(u"FontButton"_s);
    // Print goes through the handler rather than straight to accept, so the margins are checked
    // before the dialog can close with OK.
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(SetupButton, &QPushButton::clicked, this, [this] { SetupButtonClick(); });
    connect(FontButton, &QPushButton::clicked, this, [this] { FontButtonClick(); });

    auto *info = new QGridLayout;
    info->addWidget(printerLabel, 0, 0);
    info->addWidget(PrinterNameLabel, 0, 1);
    info->addWidget(fontLabel, 1, 0);
    info->addWidget(FontNameLabel, 1, 1);
    info->addWidget(FontSizeLabel, 2, 1);
    info->setColumnStretch(1, 1);
    auto *left = new QVBoxLayout;
    left->addLayout(info);
    left->addWidget(marginsBox);
    left->addWidget(PrintUserCodesCheckBox);
    left->addWidget(PrintBlankUsersCheckBox);
    left->addStretch();
    auto *right = new QVBoxLayout;
    for (QPushButton *b : {PrintButton, CancelButton, SetupButton, FontButton})
        right->addWidget(b);
    right->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    runFontDialog = [](FontChoiceDialog &dialog) { return dialog.exec() == QDialog::Accepted; };

    // All labels and edits must exist by now, because fill writes into them; the size is fixed
    // afterwards so that the hint takes the filled-in texts into account.
    fill();
    setFixedSize(sizeHint().expandedTo(QSize(352, 249)));
    LeftMarginEdit->setFocus();
    if (m_errorNumber != 0) {
        // The dialog stays usable; the number says which value could not be shown.
        m_messages.error(u"Error"_s,
                         u"Error opening Print Dialog Window\r\n\r\nError Reference Number = "_s +
                             QString::number(m_errorNumber));
    }
}

TPrintListForm::~TPrintListForm() = default;

// Style is a bit set, 1 for bold and 2 for italic: 10 points with style 3 gives "10pt, Bold,
// Italic". Other bits are ignored.
QString TPrintListForm::sizeText(int points, int style)
{
    QString text = QString::number(points) + u"pt"_s;
    if ((style & 1) != 0)
        text += u", Bold"_s;
    if ((style & 2) != 0)
        text += u", Italic"_s;
    return text;
}

// The error number is a sum of distinct bits, so several failures can be read from one number: no
// printer name (1) and a top margin of 120 (32 << 2 = 128) give 129. The margin bits run from 32
// for left to 256 for bottom.
void TPrintListForm::fill()
{
    // Each value on its own: one that cannot be shown adds its bit and the
    // others still fill in.
    m_errorNumber = 0;
    const QString printer = m_printer.printerName();
    PrinterNameLabel->setText(printer);
    if (printer.isEmpty())
        m_errorNumber += 1;
    FontNameLabel->setText(m_state.PrintFontName);
    if (m_state.PrintFontName.trimmed().isEmpty())
        m_errorNumber += 2;
    if (m_state.PrintFontSize > 0)
        FontSizeLabel->setText(sizeText(m_state.PrintFontSize, m_state.PrintFontStyle));
    else
        m_errorNumber += 4;
    const std::array<int, 4> margins{m_state.PrintLeftMargin, m_state.PrintRightMargin, m_state.PrintTopMargin,
                                     m_state.PrintBottomMargin};
    const std::array<QLineEdit *, 4> edits = marginEdits();
    for (size_t i = 0; i < edits.size(); ++i) {
        // -1 was never set and keeps the designed 10; a value the two-digit
        // edit cannot hold is reported and left at 10 too.
        if (margins[i] > 99)
            m_errorNumber += 32 << i;
        else if (margins[i] >= 0)
            edits[i]->setText(QString::number(margins[i]));
    }
    if (QWidget *owner = parentWidget())
        centreOverOwner(this, owner->window());
}

std::array<QLineEdit *, 4> TPrintListForm::marginEdits() const
{
    return {LeftMarginEdit, RightMarginEdit, TopMarginEdit, BottomMarginEdit};
}

void TPrintListForm::hideUserOptions()
{
    PrintUserCodesCheckBox->hide();
    PrintBlankUsersCheckBox->hide();
    // The fixed size has to be set again, as the one from the constructor still has room for the
    // two check boxes.
    setFixedSize(sizeHint().expandedTo(QSize(352, 249 - 24)));
}

// An empty text is 0, "07" is 7, and "-5", "+5" or "5 " give no value.
std::optional<int> TPrintListForm::marginValue(const QString &text)
{
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int value = text.toInt(&ok);
    // toInt by itself accepts a sign and surrounding blanks; this loop refuses them. Digits too
    // many for an int are caught by ok below.
    for (QChar c : text) {
        if (!c.isDigit())
            return std::nullopt;
    }
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

// An invalid text would come out as 0 here, which cannot be told from a real 0. PrintButtonClick
// refuses such texts before accepting, so the fallback does not matter after OK.
PrintMargins TPrintListForm::margins() const
{
    return {marginValue(LeftMarginEdit->text()).value_or(0), marginValue(RightMarginEdit->text()).value_or(0),
            marginValue(TopMarginEdit->text()).value_or(0), marginValue(BottomMarginEdit->text()).value_or(0)};
}

bool TPrintListForm::printUserCodes() const
{
    return PrintUserCodesCheckBox->isChecked();
}

bool TPrintListForm::printBlankUsers() const
{
    return PrintBlankUsersCheckBox->isChecked();
}

void TPrintListForm::SetupButtonClick()
{
    // A cancelled setup leaves the name label as it is.
    if (m_printer.setup(this))
        PrinterNameLabel->setText(m_printer.printerName());
}

void TPrintListForm::FontButtonClick()
{
    FontChoiceDialog dialog(PrintMinFontSize, PrintMaxFontSize, this);
    dialog.setWindowTitle(u"Print Font"_s);
    // A stored size of 0 or less, which fill reports as an error, opens the font dialog at 10
    // points.
    QFont current(m_state.PrintFontName, m_state.PrintFontSize > 0 ? m_state.PrintFontSize : 10);
    AppSettings::applyFontStyle(current, m_state.PrintFontStyle);
    dialog.setSelectedFont(current);
    centreOverOwner(&dialog, this);
    // Cancelling returns before the state, the labels or the settings are touched.
    if (!runFontDialog(dialog))
        return;
    const QFont chosen = dialog.selectedFont();
    // Bold and italic are kept; underline and strikeout are not.
    m_state.PrintFontName = chosen.family();
    m_state.PrintFontSize = chosen.pointSize();
    m_state.PrintFontStyle = AppSettings::fontStyleNumber(chosen);
    FontNameLabel->setText(m_state.PrintFontName);
    FontSizeLabel->setText(sizeText(m_state.PrintFontSize, m_state.PrintFontStyle));
    // Written after the three state fields are updated, without waiting for OK; the margins take
    // another route, through the caller once the dialog is accepted.
    m_settings.writePrintFont();
}

void TPrintListForm::PrintButtonClick()
{
    const std::array<QLineEdit *, 4> edits = marginEdits();
    // Empty edits are all set to 0 before any is checked, so the operator sees the value that will
    // be used even when another edit is then refused.
    for (QLineEdit *edit : edits) {
        if (edit->text().isEmpty())
            edit->setText(u"0"_s);
    }
    // The validator only filters typing, not texts set by code, so each edit is checked again. The
    // first bad one gets the message, the focus and a full selection ready for overtyping, and the
    // dialog stays open.
    for (QLineEdit *edit : edits) {
        if (!marginValue(edit->text())) {
            m_messages.error(u"Error"_s, u"Not a valid positive integer"_s);
            edit->setFocus();
            edit->selectAll();
            return;
        }
    }
    accept();
}

} // namespace kvr
