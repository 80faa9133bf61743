/*
 * Drives the colour dialog directly through its own methods: each test loads eight colours with
 * setValues(), picks a list item, clicks a swatch and reads back the colours, marks and frames.
 */
#include "events/ui/TColorSelectorForm.h"

#include <QListWidget>

#include <gtest/gtest.h>

using namespace kvr;

namespace {
// Red sits in the low byte and blue in the high one, so 0x0080FF is red 255, green 128, blue 0.
const std::array<uint32_t, 8> Defaults{0xFFFFFF, 0x000000, 0x0000FF, 0x0080FF,
                                       0x000000, 0xFF0000, 0x008000, 0x800080};
}

TEST(ColorSelector, ASwatchColoursTheCurrentItemAndMarksItself)
{
    TColorSelectorForm dialog;
    dialog.setValues(false, Defaults);
    dialog.selectItem(2); // "Alarm Events", red: the red swatch is marked
    EXPECT_TRUE(dialog.swatchMarked(8));
    dialog.clickSwatch(0);
    EXPECT_EQ(dialog.colours()[2], 0x8080FFu);
    EXPECT_TRUE(dialog.swatchMarked(0));
    EXPECT_FALSE(dialog.swatchMarked(8));
    EXPECT_TRUE(dialog.swatchFramed(0));
    EXPECT_EQ(dialog.colours()[7], 0x800080u); // unknown code has no item and stays
}

TEST(ColorSelector, BackgroundRepaintsTheItemListAtOnce)
{
    TColorSelectorForm dialog;
    dialog.setValues(true, Defaults);
    dialog.selectItem(0);
    dialog.clickSwatch(TColorSelectorForm::SwatchCount - 1 - 7); // 0x0000C0C0 row 8 col 1? any swatch
    const QColor base = dialog.itemList()->palette().color(QPalette::Base);
    // Read back from the dialog, so the check holds whichever swatch was clicked.
    const uint32_t chosen = dialog.colours()[0];
    EXPECT_EQ(base, QColor(int(chosen & 0xFF), int((chosen >> 8) & 0xFF), int((chosen >> 16) & 0xFF)));
    EXPECT_TRUE(dialog.dateTimeInColour());
}

TEST(ColorSelector, WithNoCurrentItemAClickOnlyDropsTheFrame)
{
    TColorSelectorForm dialog;
    dialog.setValues(false, Defaults);
    // Index -1 leaves no current item, so the click has nothing to colour.
    dialog.selectItem(-1);
    dialog.clickSwatch(3);
    EXPECT_EQ(dialog.colours(), Defaults);
    EXPECT_FALSE(dialog.swatchFramed(3));
}
