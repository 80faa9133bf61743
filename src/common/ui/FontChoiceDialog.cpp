/*
 * Lets the operator choose a font from three lists and two effect boxes and shows the choice in a
 * sample text. The chosen font is not stored anywhere: selectedFont works it out from the controls
 * each time, and updateSample uses the same result. A new family makes fillSizes rebuild the size
 * list, so a caller that picks both should pick the family first and the size second. The row
 * number in the style list doubles as a bit mask, which is why styles are set and read with bit
 * operations.
 */
#include "common/ui/FontChoiceDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

// Style rows: bit 0 bold, bit 1 italic, as the settings keep them.
const QStringList StyleNames{u"Regular"_s, u"Bold"_s, u"Italic"_s, u"Bold Italic"_s};

} // namespace

FontChoiceDialog::FontChoiceDialog(int minSize, int maxSize, QWidget *parent)
    : QDialog(parent), m_minSize(minSize), m_maxSize(maxSize)
{
    setObjectName(u"FontDialog"_s);
    setWindowTitle(u"Font"_s);

    FontList = new QListWidget(this);
    FontList->setObjectName(u"FontList"_s);
    // Private families are fonts the system keeps for its own interface; they are left out because
    // programs cannot ask for them by name.
    for (const QString &family : QFontDatabase::families()) {
        if (!QFontDatabase::isPrivateFamily(family))
            FontList->addItem(family);
    }
    StyleList = new QListWidget(this);
    StyleList->setObjectName(u"StyleList"_s);
    StyleList->addItems(StyleNames);
    SizeList = new QListWidget(this);
    SizeList->setObjectName(u"SizeList"_s);

    auto *fontLabel = new QLabel(u"&Font:"_s, this);
    // The Alt shortcut of a label works only through its buddy, the list that then gets the focus.
    fontLabel->setBuddy(FontList);
    auto *styleLabel = new QLabel(u"Font st&yle:"_s, this);
    styleLabel->setBuddy(StyleList);
    auto *sizeLabel = new QLabel(u"&Size:"_s, this);
    sizeLabel->setBuddy(SizeList);

    auto *effects = new QGroupBox(u"Effects"_s, this);
    StrikeoutCheckBox = new QCheckBox(u"Stri&keout"_s, effects);
    StrikeoutCheckBox->setObjectName(u"StrikeoutCheckBox"_s);
    UnderlineCheckBox = new QCheckBox(u"&Underline"_s, effects);
    UnderlineCheckBox->setObjectName(u"UnderlineCheckBox"_s);
    auto *effectsLayout = new QVBoxLayout(effects);
    effectsLayout->addWidget(StrikeoutCheckBox);
    effectsLayout->addWidget(UnderlineCheckBox);

    auto *sampleBox = new QGroupBox(u"Sample"_s, this);
    SampleLabel = new QLabel(u"AaBbYyZz"_s, sampleBox);
    SampleLabel->setObjectName(u"SampleLabel"_s);
    SampleLabel->setAlignment(Qt::AlignCenter);
    SampleLabel->setMinimumHeight(48);
    auto *sampleLayout = new QVBoxLayout(sampleBox);
    sampleLayout->addWidget(SampleLabel);

    auto *buttons = new QDialogButtonBox(this);
    auto *ok = buttons->addButton(u"OK"_s, QDialogButtonBox::AcceptRole);
    ok->setObjectName(u"OKButton"_s);
    ok->setDefault(true);
    auto *cancel = buttons->addButton(u"Cancel"_s, QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"CancelButton"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *grid = new QGridLayout;
    grid->addWidget(fontLabel, 0, 0);
    grid->addWidget(styleLabel, 0, 1);
    grid->addWidget(sizeLabel, 0, 2);
    grid->addWidget(FontList, 1, 0);
    grid->addWidget(StyleList, 1, 1);
    grid->addWidget(SizeList, 1, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(effects);
    bottom->addWidget(sampleBox, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(bottom);
    layout->addWidget(buttons);
    resize(460, 340);

    // A new family keeps the size chosen so far, or the nearest one it has. No size is current
    // before the first fill, so the smallest is asked for then. The sample is updated here because
    // fillSizes silences the size list.
    connect(FontList, &QListWidget::currentRowChanged, this, [this] {
        fillSizes(SizeList->currentItem() ? SizeList->currentItem()->text().toInt() : m_minSize);
        updateSample();
    });
    connect(StyleList, &QListWidget::currentRowChanged, this, [this] { updateSample(); });
    connect(SizeList, &QListWidget::currentRowChanged, this, [this] { updateSample(); });
    connect(StrikeoutCheckBox, &QCheckBox::toggled, this, [this] { updateSample(); });
    connect(UnderlineCheckBox, &QCheckBox::toggled, this, [this] { updateSample(); });

    // The connections above are already live, so selecting the first family also fills the sizes.
    // With no family listed no row change arrives, and the sizes are filled directly.
    StyleList->setCurrentRow(0);
    if (FontList->count() > 0)
        FontList->setCurrentRow(0);
    else
        fillSizes(m_minSize);
    FontList->setFocus();
}

// Rebuilds the size list for the current family and selects the size nearest to keep, even if that
// size is not offered.
void FontChoiceDialog::fillSizes(int keep)
{
    // Scalable fonts come in every whole size of the range; a bitmap font
    // only in the sizes it has there (all of the range if it has none).
    QList<int> sizes;
    if (QListWidgetItem *item = FontList->currentItem(); item && !QFontDatabase::isScalable(item->text())) {
        for (int s : QFontDatabase::pointSizes(item->text())) {
            if (s >= m_minSize && s <= m_maxSize)
                sizes.append(s);
        }
    }
    if (sizes.isEmpty()) {
        for (int s = m_minSize; s <= m_maxSize; ++s)
            sizes.append(s);
    }
    // Clearing and refilling would otherwise emit row changes and draw the sample from a
    // half-built list. Only the widget's own signals are blocked, so the view still follows its
    // model, but callers have to update the sample themselves.
    const QSignalBlocker block(SizeList);
    SizeList->clear();
    int best = 0;
    // The comparison is strict, so the first of two equally near sizes wins: with 8 and 10 offered
    // and 9 to keep, 8 is selected.
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        SizeList->addItem(QString::number(sizes[i]));
        if (std::abs(sizes[i] - keep) < std::abs(sizes[best] - keep))
            best = int(i);
    }
    SizeList->setCurrentRow(best);
}

void FontChoiceDialog::setSelectedFont(const QFont &font)
{
    // If neither the font's own family nor its substitute is listed, the family selected before
    // stays.
    if (!selectFamily(font.family()))
        selectFamily(QFontInfo(font).family());
    // Bold gives 1 and italic 2, so a font with both selects row 3, "Bold Italic".
    StyleList->setCurrentRow((font.bold() ? 1 : 0) | (font.italic() ? 2 : 0));
    // A font sized in pixels reports -1 points and gets the smallest size. Choosing the family
    // kept the old size, so the list is filled again for this font's size: 14 in a range of 6 to
    // 12 selects 12.
    fillSizes(font.pointSize() > 0 ? font.pointSize() : m_minSize);
    StrikeoutCheckBox->setChecked(font.strikeOut());
    UnderlineCheckBox->setChecked(font.underline());
    // Needed even though the controls are connected: fillSizes emits nothing, and the check boxes
    // emit only when their state changes.
    updateSample();
}

QFont FontChoiceDialog::selectedFont() const
{
    // Starts as the application's default font, whose family or size remains where a list has no
    // current item.
    QFont font;
    if (QListWidgetItem *item = FontList->currentItem())
        font.setFamily(item->text());
    if (QListWidgetItem *item = SizeList->currentItem())
        font.setPointSize(item->text().toInt());
    // Without a current row the list reports -1, which has all bits set and would read as bold
    // italic; it is taken as Regular instead.
    const int style = std::max(0, StyleList->currentRow());
    font.setBold((style & 1) != 0);
    font.setItalic((style & 2) != 0);
    font.setStrikeOut(StrikeoutCheckBox->isChecked());
    font.setUnderline(UnderlineCheckBox->isChecked());
    return font;
}

QStringList FontChoiceDialog::offeredFamilies() const
{
    QStringList families;
    for (int i = 0; i < FontList->count(); ++i)
        families.append(FontList->item(i)->text());
    return families;
}

QList<int> FontChoiceDialog::offeredSizes() const
{
    QList<int> sizes;
    for (int i = 0; i < SizeList->count(); ++i)
        sizes.append(SizeList->item(i)->text().toInt());
    return sizes;
}

bool FontChoiceDialog::selectFamily(const QString &family)
{
    // This match ignores case, so "arial" finds "Arial". When nothing is found, the selection
    // stays as it was.
    const QList<QListWidgetItem *> found = FontList->findItems(family, Qt::MatchFixedString);
    if (found.isEmpty())
        return false;
    FontList->setCurrentItem(found.first());
    FontList->scrollToItem(found.first());
    return true;
}

bool FontChoiceDialog::selectSize(int points)
{
    // Unlike fillSizes, this takes no nearest size: one that is not offered for the current family
    // returns false and changes nothing.
    const QList<QListWidgetItem *> found = SizeList->findItems(QString::number(points), Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    SizeList->setCurrentItem(found.first());
    return true;
}

void FontChoiceDialog::setBold(bool on)
{
    // Keeps the italic bit and replaces the bold one: from row 2 (Italic), switching bold on gives
    // row 3, and switching it off again gives row 2.
    StyleList->setCurrentRow((std::max(0, StyleList->currentRow()) & 2) | (on ? 1 : 0));
}

void FontChoiceDialog::setItalic(bool on)
{
    // The mirror of setBold: bit 0 is kept, so Bold (row 1) with italic on becomes row 3.
    StyleList->setCurrentRow((std::max(0, StyleList->currentRow()) & 1) | (on ? 2 : 0));
}

void FontChoiceDialog::setUnderline(bool on)
{
    UnderlineCheckBox->setChecked(on);
}

void FontChoiceDialog::updateSample()
{
    SampleLabel->setFont(selectedFont());
}

} // namespace kvr
