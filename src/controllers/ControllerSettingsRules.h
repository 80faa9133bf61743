#pragma once
#include "controllers/ControllerEditorValues.h"
#include "site/SiteData.h"

#include <QStringList>

namespace kvr {

// The meaning of a controller slot's settings block for the editor: which
// items the lists offer for a type, which controls a type enables, how the
// settings bytes read into the controls and how the controls are written
// back. Options are stored active-low, so an erased block means every
// option off.
//
// Settings bytes: 2/3 door option bytes (bit 0 DOOR input disabled, 1 forced
// open detection disabled, 2 one-minute lockout disabled, 3 EGRESS normally
// open, 4 automatic relock disabled, 5 ELC normally open, 6-7 three minus the
// high-security mode), 4/5 ELC time, 6/7 high-security time, 8-9/10-11 DOTL
// time big-endian, 12/13 egress trigger (bit 0 set: level), 36 series-3
// options (bit 1 momentary codes do not cancel toggle, 6-7 three minus the
// DTA mode), 37 default code mode (two bits a door: 0 disabled, 1 momentary,
// 2 toggle). Every other byte is carried as it is.
class ControllerSettingsRules {
public:
    static constexpr int ElcMin = 1, ElcMax = 255;
    static constexpr int TwoCodesMin = 1, TwoCodesMax = 255;
    static constexpr int DotlMin = 0, DotlMax = 9999;

    static QStringList onOffItems();        // "Disabled", "Enabled"
    static QStringList elcTypeItems();      // "Normally Open", "Normally Closed"
    static QStringList twoCodesModeItems(); // the four high-security modes
    static QStringList dtaItems();          // the three DTA modes
    // Series 1 and 2: "Normally Open", "Normally Closed"; series 3 adds
    // level and edge.
    static QStringList egressItems(int type);
    // Type 6: the eight two-door combinations; every other type "Momentary",
    // "Toggle".
    static QStringList defaultCodeModeItems(int type);

    // The byte-37 value of an item, and the item of a byte-37 value (a value
    // the list does not offer selects the first item).
    static uint8_t defaultCodeModeByte(int type, int index);
    static int defaultCodeModeIndex(int type, uint8_t value);

    // What a type lets the operator change.
    struct Enabling {
        bool managementCode = false;
        std::array<bool, 2> names{};
        std::array<bool, 2> options{}; // every door control but the name
        bool defaultCodeMode = false;
        bool cancelToggle = false;
        bool dta = false;
    };
    static Enabling enabling(int type);

    // A list's remembered index after its items changed to count items.
    static int reselect(int index, int count) { return count > 0 && index >= 0 ? index % count : 0; }

    // The controls as the editor shows the slot. Values outside a control's
    // range are shown clamped; an unknown type is shown as none.
    static ControllerEditorValues fill(const ControllerStruct &controller);
    // Writes the controls into the slot. filled is what fill() gave for the
    // slot as it was: a time, DTA mode or default code mode the operator left
    // as filled keeps its original bytes, so a block with values outside the
    // editor's ranges goes back unchanged when nothing was changed.
    static void store(const ControllerEditorValues &values, const ControllerEditorValues &filled,
                      ControllerStruct &controller);
};

} // namespace kvr
