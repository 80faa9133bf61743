/*
 * Lets the user give each list item a colour from a grid of swatches, changing only the dialog's
 * own m_colours until the caller reads it back. A change of row goes to markSwatchesFor, which
 * sinks the swatch that matches the row's colour. A press on a swatch goes through eventFilter to
 * clickSwatch, which stores the new colour and asks for repaints. The item delegate reads the same
 * array while painting, so the list needs no other update. m_framed is the index of the swatch
 * with the dotted outline, or -1 for none.
 */
#include "events/ui/TColorSelectorForm.h"

#include "common/ColourRef.h"
#include "events/EventListModel.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kvr {

// The order here is the order on screen, eight to a row: entry 10 lands in row 1, column 2,
// counted from 0.
const std::array<uint32_t, TColorSelectorForm::SwatchCount> TColorSelectorForm::SwatchColours{
    0x8080FF, 0x80FFFF, 0x80FF80, 0x80FF00, 0xFFFF80, 0xFF8000, 0xC080FF, 0xFF80FF, //
    0x0000FF, 0x00FFFF, 0x00FF80, 0x40FF00, 0xFFFF00, 0xC08000, 0xC08080, 0xFF00FF, //
    0x404080, 0x4080FF, 0x00FF00, 0x808000, 0x804000, 0xFF8080, 0x400080, 0x8000FF, //
    0x000080, 0x0080FF, 0x008000, 0x408000, 0xFF0000, 0xA00000, 0x800080, 0xFF0080, //
    0x000040, 0x004080, 0x004000, 0x404000, 0x800000, 0x400000, 0x4000C0, 0x800040, //
    0x000000, 0x008080, 0x408080, 0x808080, 0x808040, 0xC0C0C0, 0x400040, 0xFFFFFF, //
    0x00C0FF, 0xFFC0C0, 0xFF40FF, 0x408040, 0xFF8040, 0xC0C000, 0x00C0C0, 0x8080C0, //
    0xC0C0FF, 0xC0FFFF, 0xC00080, 0x8040FF, 0xFFC040, 0xC000C0, 0x80C0C0, 0x0080C0};

namespace {

// The dialog's items stand for colour indexes 0..6; index 7 (unknown code)
// has no item and passes through unchanged.
const char *const ItemNames[] = {"Background",    "Main Text",          "Alarm Events", "Invalid Code",
                                 "Normal Events", "Programming Events", "System Events"};

// Each item's text in the colour it stands for; "Background" in the main
// text colour, so it stays readable on itself.
class ItemDelegate : public QStyledItemDelegate {
public:
    ItemDelegate(const std::array<uint32_t, 8> &colours, QObject *parent)
        : QStyledItemDelegate(parent), m_colours(colours)
    {
    }
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const int item = index.row();
        const QColor c = colourFromRef(m_colours[size_t(item == 0 ? 1 : item)]);
        option->palette.setColor(QPalette::Text, c);
        // A selected row keeps its own text colour, so the colour being edited can still be
        // judged. The selection bar is the background made darker: a white of 255 drops to about
        // 221.
        option->palette.setColor(QPalette::HighlightedText, c);
        option->palette.setColor(QPalette::Highlight, colourFromRef(m_colours[0]).darker(115));
    }

private:
    // A reference, not a copy, so each repaint shows the form's current colours. The array must
    // outlive the delegate's last paint.
    const std::array<uint32_t, 8> &m_colours;
};

} // namespace

TColorSelectorForm::TColorSelectorForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ColorSelectorForm"));
    setWindowTitle(QStringLiteral("Display Colors"));
    m_colours = {};

    ColorList = new QListWidget(this);
    ColorList->setObjectName(QStringLiteral("ColorList"));
    for (const char *name : ItemNames)
        ColorList->addItem(QString::fromLatin1(name));
    // setItemDelegate does not take ownership; the ColorList parent is what deletes the delegate.
    ColorList->setItemDelegate(new ItemDelegate(m_colours, ColorList));
    ColorList->setFixedWidth(150);

    m_swatchArea = new QWidget(this);
    m_swatchArea->setFixedSize(8 * 20 + 4, 8 * 20 + 4);
    m_swatchArea->installEventFilter(this);
    for (int i = 0; i < SwatchCount; ++i) {
        auto *f = new QFrame(m_swatchArea);
        f->setObjectName(QStringLiteral("Swatch%1").arg(i));
        // Cells are 20 pixels apart with a 16 pixel swatch in each, leaving a 4 pixel gap for the
        // outline. Swatch 10 sits at x = 4 + 2 * 20 = 44, y = 4 + 1 * 20 = 24.
        f->setGeometry(4 + (i % 8) * 20, 4 + (i / 8) * 20, 16, 16);
        f->setAutoFillBackground(true);
        QPalette pal = f->palette();
        pal.setColor(QPalette::Window, colourFromRef(SwatchColours[size_t(i)]));
        f->setPalette(pal);
        f->setFrameShape(QFrame::NoFrame);
        f->setLineWidth(1);
        // QFrame has no clicked signal, so presses are caught by the same filter that paints the
        // outline on the area.
        f->installEventFilter(this);
        m_swatches[size_t(i)] = f;
    }

    DateTimeInColourCheckBox = new QCheckBox(QStringLiteral("&Use same color for Time/Date as event."), this);
    DateTimeInColourCheckBox->setObjectName(QStringLiteral("DateTimeInColourCheckBox"));

    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(QStringLiteral("&Ok"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    auto *cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *top = new QHBoxLayout;
    top->addWidget(ColorList);
    top->addWidget(m_swatchArea, 0, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DateTimeInColourCheckBox);
    layout->addWidget(buttons);
    setFixedSize(sizeHint());

    connect(ColorList, &QListWidget::currentRowChanged, this, [this](int row) { markSwatchesFor(row); });
}

// Leaves the swatch marks as they are; showEvent brings them in line with the new colours. Values
// set while the dialog is already visible need a selectItem call for that.
void TColorSelectorForm::setValues(bool dateTimeInColour, const std::array<uint32_t, 8> &colours)
{
    m_colours = colours;
    DateTimeInColourCheckBox->setChecked(dateTimeInColour);
    paintItemList();
}

bool TColorSelectorForm::dateTimeInColour() const
{
    return DateTimeInColourCheckBox->isChecked();
}

void TColorSelectorForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    selectItem(0);
    paintItemList();
}

// Only the background has to be pushed into the palette, since the delegate looks up the text
// colours at paint time.
void TColorSelectorForm::paintItemList()
{
    QPalette pal = ColorList->palette();
    pal.setColor(QPalette::Base, colourFromRef(m_colours[0]));
    ColorList->setPalette(pal);
    ColorList->viewport()->update();
}

void TColorSelectorForm::selectItem(int item)
{
    // setCurrentRow emits no signal when the row stays the same, so in that case the marks are
    // refreshed directly. This matters on a second show with new colours and row 0 still current.
    if (ColorList->currentRow() == item)
        markSwatchesFor(item);
    else
        ColorList->setCurrentRow(item);
}

bool TColorSelectorForm::swatchMarked(int swatch) const
{
    return m_swatches[size_t(swatch)]->frameShape() != QFrame::NoFrame;
}

void TColorSelectorForm::markSwatchesFor(int item)
{
    // Cleared first, because the stored colour need not be in the table: only an exact match marks
    // a swatch, and without one no outline may remain.
    m_framed = -1;
    for (int i = 0; i < SwatchCount; ++i) {
        // The test on item comes first so that -1, meaning no row, never indexes m_colours.
        const bool match = item >= 0 && SwatchColours[size_t(i)] == m_colours[size_t(item)];
        m_swatches[size_t(i)]->setFrameStyle(match ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
        if (match)
            m_framed = i; // the last match carries the dotted frame
    }
    // The outline lies outside the swatch frames, on the area itself, so restyling the frames
    // alone would leave the old one visible.
    m_swatchArea->update();
}

void TColorSelectorForm::clickSwatch(int swatch)
{
    const int item = ColorList->currentRow();
    if (item < 0) {
        m_framed = -1; // no current item: a click only removes the frame
        m_swatchArea->update();
        return;
    }
    m_colours[size_t(item)] = SwatchColours[size_t(swatch)];
    for (int i = 0; i < SwatchCount; ++i)
        m_swatches[size_t(i)]->setFrameStyle(i == swatch ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    m_framed = swatch;
    // Row 0 is the list background, which lives in the palette; the other rows need only the
    // repaint below.
    if (item == 0)
        paintItemList();
    ColorList->viewport()->update();
    m_swatchArea->update();
}

bool TColorSelectorForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_swatchArea && event->type() == QEvent::Paint && m_framed >= 0) {
        QPainter p(m_swatchArea);
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        // drawRect with a one pixel pen covers one pixel more than the rectangle's width and
        // height, hence +1 rather than +2 at the right and bottom. Swatch 0 at (4, 4) gives a 19 x
        // 19 rectangle at (2, 2).
        const QRect r = m_swatches[size_t(m_framed)]->geometry().adjusted(-2, -2, 1, 1);
        p.drawRect(r); // a 20 x 20 outline two pixels outside the swatch
        return true;
    }
    // Only the event type is tested, so each mouse button picks a colour.
    if (event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < SwatchCount; ++i) {
            if (watched == m_swatches[size_t(i)]) {
                clickSwatch(i);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kvr
