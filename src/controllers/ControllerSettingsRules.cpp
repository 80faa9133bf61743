/*
 * Translates between a controller's settings bytes and the list positions and times of the editor,
 * and tells which controls a type uses. fill decodes the bytes; store encodes the edited values
 * and also needs the values fill gave for the same controller. By comparing the two it leaves the
 * stored code, times and mode bytes alone where nothing was changed. Option bits are stored
 * inverted, and the order of each item list fixes what an index means.
 */
#include "controllers/ControllerSettingsRules.h"

#include "controllers/ControllerTypes.h"
#include "site/CodeText.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

// Offsets of door 1 in the settings. Door 2 uses the next byte, except for the DOTL time, which
// takes two bytes per door: 8 and 9, then 10 and 11.
constexpr int OptionByte = 2, ElcByte = 4, TwoCodesByte = 6, DotlByte = 8, TriggerByte = 12;
constexpr int SeriesThreeByte = 36, CodeModeByte = 37;

// Door option bits: a set bit switches the option off (or picks its first
// choice).
constexpr uint8_t DoorInputBit = 0x01, DoorForcedBit = 0x02, MinLockoutBit = 0x04, EgressOpenBit = 0x08,
                  AutoRelockBit = 0x10, ElcOpenBit = 0x20;

// Byte-37 values of the two-door list, in its order.
constexpr std::array<uint8_t, 8> TwoDoorCodeModes{5, 10, 9, 1, 6, 2, 4, 8};

int offIndex(uint8_t byte, uint8_t bit)
{
    return (byte & bit) ? 0 : 1;
}

int clamped(int value, int low, int high)
{
    return std::clamp(value, low, high);
}

} // namespace

QStringList ControllerSettingsRules::onOffItems()
{
    return {u"Disabled"_s, u"Enabled"_s};
}

QStringList ControllerSettingsRules::elcTypeItems()
{
    return {u"Normally Open"_s, u"Normally Closed"_s};
}

QStringList ControllerSettingsRules::twoCodesModeItems()
{
    return {u"One Code Only"_s, u"Any Two Codes"_s, u"Code 000 or 001 & Any Other"_s, u"Sequential User Codes"_s};
}

QStringList ControllerSettingsRules::dtaItems()
{
    return {u"Each DTA to its own door"_s, u"Both doors from either DTA"_s, u"Door 1 from both DTAs"_s};
}

QStringList ControllerSettingsRules::egressItems(int type)
{
    if (ControllerTypes::seriesThree(type))
        return {u"NO Level"_s, u"NC Level"_s, u"NO Edge"_s, u"NC Edge"_s};
    return {u"Normally Open"_s, u"Normally Closed"_s};
}

// The eight texts must stay in the order of TwoDoorCodeModes. In those bytes bits 0 and 1 are
// momentary and toggle for door 1, bits 2 and 3 the same for door 2: 9 is door 1 momentary with
// door 2 toggle, item 2.
QStringList ControllerSettingsRules::defaultCodeModeItems(int type)
{
    if (type == 6)
        return {u"Door 1 Momentary, Door 2 Momentary"_s, u"Door 1 Toggle, Door 2 Toggle"_s,
                u"Door 1 Momentary, Door 2 Toggle"_s,    u"Door 1 Momentary, Door 2 Disabled"_s,
                u"Door 1 Toggle, Door 2 Momentary"_s,    u"Door 1 Toggle, Door 2 Disabled"_s,
                u"Door 1 Disabled, Door 2 Momentary"_s,  u"Door 1 Disabled, Door 2 Toggle"_s};
    return {u"Momentary"_s, u"Toggle"_s};
}

uint8_t ControllerSettingsRules::defaultCodeModeByte(int type, int index)
{
    if (type == 6)
        return TwoDoorCodeModes[size_t(reselect(index, int(TwoDoorCodeModes.size())))];
    return index == 1 ? 2 : 1;
}

// A byte that is not in the list shows as the first item; store keeps that byte as long as type
// and item stay the same.
int ControllerSettingsRules::defaultCodeModeIndex(int type, uint8_t value)
{
    if (type == 6) {
        const auto *at = std::find(TwoDoorCodeModes.begin(), TwoDoorCodeModes.end(), value);
        return at == TwoDoorCodeModes.end() ? 0 : int(at - TwoDoorCodeModes.begin());
    }
    return value == 2 ? 1 : 0;
}

ControllerSettingsRules::Enabling ControllerSettingsRules::enabling(int type)
{
    Enabling e;
    type = ControllerTypes::normalised(type);
    if (type == 0)
        return e;
    e.managementCode = true;
    e.names[0] = true;
    e.names[1] = ControllerTypes::twoDoors(type);
    // Series 1 gets no door options; from series 2 on, the second door's options also need a
    // two-door type.
    if (ControllerTypes::series(type) >= 2) {
        e.options[0] = true;
        e.options[1] = ControllerTypes::twoDoors(type);
    }
    e.defaultCodeMode = ControllerTypes::seriesThree(type);
    e.cancelToggle = ControllerTypes::seriesThree(type);
    e.dta = type == 6;
    return e;
}

ControllerEditorValues ControllerSettingsRules::fill(const ControllerStruct &c)
{
    const auto &s = c.Settings;
    ControllerEditorValues v;
    v.type = ControllerTypes::normalised(c.Type);
    v.managementCode = CodeToText(c.ManagementCode);
    for (int d = 0; d < 2; ++d) {
        DoorEditorValues &door = v.doors[size_t(d)];
        const uint8_t options = s[size_t(OptionByte + d)];
        door.name = d == 0 ? c.Door1Name : c.Door2Name;
        door.doorInput = offIndex(options, DoorInputBit);
        door.doorForced = offIndex(options, DoorForcedBit);
        door.minLockout = offIndex(options, MinLockoutBit);
        door.autoRelock = offIndex(options, AutoRelockBit);
        door.elcType = offIndex(options, ElcOpenBit);
        door.egress = offIndex(options, EgressOpenBit);
        // A clear trigger bit means edge and moves the index to the second half of the series 3
        // list: with the normally-open bit clear as well, 1 + 2 gives 3, "NC Edge".
        if (ControllerTypes::seriesThree(v.type) && !(s[size_t(TriggerByte + d)] & 0x01))
            door.egress += 2;
        // The top two bits hold the mode inverted: both set is mode 0, both clear is mode 3.
        door.twoCodesMode = 3 - (options >> 6);
        // A stored time out of range is shown at the nearest limit, but the byte itself changes
        // only if the operator changes the time.
        door.elcTime = clamped(s[size_t(ElcByte + d)], ElcMin, ElcMax);
        door.twoCodesTime = clamped(s[size_t(TwoCodesByte + d)], TwoCodesMin, TwoCodesMax);
        // High byte first: 1 and 44 make 300 before the limits apply.
        door.dotlTime = clamped(s[size_t(DotlByte + 2 * d)] << 8 | s[size_t(DotlByte + 2 * d + 1)], DotlMin, DotlMax);
    }
    v.defaultCodeMode = defaultCodeModeIndex(v.type, s[CodeModeByte]);
    v.cancelToggle = offIndex(s[SeriesThreeByte], 0x02);
    // Bits 6-7 of 0 would be a fourth DTA mode that does not exist.
    v.dta = std::min(3 - (s[SeriesThreeByte] >> 6), 2);
    return v;
}

void ControllerSettingsRules::store(const ControllerEditorValues &v, const ControllerEditorValues &filled,
                                    ControllerStruct &c)
{
    auto &s = c.Settings;
    c.Type = uint8_t(ControllerTypes::normalised(v.type));
    // An unedited code is not converted back from text, so its stored bytes stay exactly as they
    // were.
    if (v.managementCode != filled.managementCode) {
        CodeBytes code;
        (void)TextToCode(v.managementCode, code); // the editor's checks refused bad characters
        c.ManagementCode = code;
    }
    c.Door1Name = TrimText(v.doors[0].name);
    c.Door2Name = TrimText(v.doors[1].name);
    for (int d = 0; d < 2; ++d) {
        const DoorEditorValues &door = v.doors[size_t(d)];
        const DoorEditorValues &before = filled.doors[size_t(d)];
        // Collects the indices with 1 for the second choice, at the same bit positions fill reads.
        // The complement then gives the stored form: all lists at 0 store 0xFF, and auto relock
        // alone (0x10) stores 0xEF.
        const int options = door.doorInput | door.doorForced << 1 | door.minLockout << 2 | (door.egress & 1) << 3 |
                            door.autoRelock << 4 | door.elcType << 5 | door.twoCodesMode << 6;
        s[size_t(OptionByte + d)] = uint8_t(~options);
        // Only bit 0 varies: level (0 or 1) stores 0xFF, edge (2 or 3) stores 0xFE.
        s[size_t(TriggerByte + d)] = uint8_t(~(door.egress >> 1));
        if (door.elcTime != before.elcTime)
            s[size_t(ElcByte + d)] = uint8_t(clamped(door.elcTime, ElcMin, ElcMax));
        if (door.twoCodesTime != before.twoCodesTime)
            s[size_t(TwoCodesByte + d)] = uint8_t(clamped(door.twoCodesTime, TwoCodesMin, TwoCodesMax));
        if (door.dotlTime != before.dotlTime) {
            const int dotl = clamped(door.dotlTime, DotlMin, DotlMax);
            s[size_t(DotlByte + 2 * d)] = uint8_t(dotl >> 8);
            s[size_t(DotlByte + 2 * d + 1)] = uint8_t(dotl & 0xFF);
        }
    }
    // A new type forces the write even at the same index, because index 1 is byte 10 for type 6
    // but 2 for the others. Types outside series 3 leave the byte untouched.
    if (ControllerTypes::seriesThree(v.type) &&
        (v.type != filled.type || v.defaultCodeMode != filled.defaultCodeMode))
        s[CodeModeByte] = defaultCodeModeByte(v.type, v.defaultCodeMode);
    // An unchanged choice keeps its two stored bits: 00 is shown as item 2, and encoding that
    // again would turn it into 01. They have to be read before the next line overwrites the byte.
    const uint8_t dtaBits = v.dta == filled.dta ? uint8_t(s[SeriesThreeByte] & 0xC0) : uint8_t(~(v.dta << 6) & 0xC0);
    // Bit 1 is clear when cancel toggle is enabled, and the other low bits are set: the low six
    // bits are 0x3D when enabled, 0x3F when disabled.
    s[SeriesThreeByte] = uint8_t(uint8_t(~(v.cancelToggle << 1)) & 0x3F) | dtaBits;
}

} // namespace kvr
