// The editor's reading and writing of a controller slot's settings block,
// the type rules and the checks, without a window.
#include "controllers/ControllerEditorChecks.h"
#include "controllers/ControllerSettingsRules.h"
#include "controllers/ControllerTypes.h"
#include "site/CodeText.h"
#include "site/SiteDataFile.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

using Rules = ControllerSettingsRules;

// A slot with the default settings block, which is the starting point for the byte changes
// expected below.
ControllerStruct defaultController(int type)
{
    ControllerStruct c;
    c.Type = uint8_t(type);
    c.Door1Name = u"Front"_s;
    c.Door2Name = u"Back"_s;
    c.Settings = SiteDataFile::defaultSettings();
    return c;
}

// Every byte that differs, as "index:old->new".
QStringList changedBytes(const ControllerStruct &before, const ControllerStruct &after)
{
    QStringList out;
    // Bytes are visited in ascending order and printed as two lower-case hex digits, so the
    // expected lists must be written the same way.
    for (int i = 0; i < SettingsSize; ++i) {
        if (before.Settings[size_t(i)] != after.Settings[size_t(i)])
            out << u"%1:%2->%3"_s.arg(i)
                       .arg(before.Settings[size_t(i)], 2, 16, QChar(u'0'))
                       .arg(after.Settings[size_t(i)], 2, 16, QChar(u'0'));
    }
    return out;
}

// Goes through one editing round: fill the controls, change a copy, store the copy. The untouched
// values go to store() as well, which lets it tell a control the operator changed from one that
// merely shows a clamped value. The result starts as a copy of the slot, so whatever store()
// leaves alone keeps its old content.
ControllerStruct stored(const ControllerStruct &slot, const std::function<void(ControllerEditorValues &)> &edit)
{
    const ControllerEditorValues filled = Rules::fill(slot);
    ControllerEditorValues v = filled;
    edit(v);
    ControllerStruct out = slot;
    Rules::store(v, filled, out);
    return out;
}

TEST(ControllerSettings, DefaultBlockReadsAsTheFactorySettings)
{
    // Type 4 offers the plain egress choices and type 6 those with Level and Edge, so the same
    // bytes must read well in both lists.
    for (const int type : {4, 6}) {
        SCOPED_TRACE(type);
        const ControllerEditorValues v = Rules::fill(defaultController(type));
        for (const DoorEditorValues &door : v.doors) {
            EXPECT_EQ(Rules::onOffItems().at(door.autoRelock), u"Enabled"_s);
            EXPECT_EQ(Rules::egressItems(type).at(door.egress), type == 6 ? u"NO Level"_s : u"Normally Open"_s);
            EXPECT_EQ(Rules::elcTypeItems().at(door.elcType), u"Normally Open"_s);
            EXPECT_EQ(door.elcTime, 10);
            EXPECT_EQ(Rules::onOffItems().at(door.doorInput), u"Disabled"_s);
            EXPECT_EQ(door.dotlTime, 60);
            EXPECT_EQ(Rules::onOffItems().at(door.doorForced), u"Enabled"_s);
            EXPECT_EQ(Rules::onOffItems().at(door.minLockout), u"Disabled"_s);
            EXPECT_EQ(Rules::twoCodesModeItems().at(door.twoCodesMode), u"One Code Only"_s);
            EXPECT_EQ(door.twoCodesTime, 60);
        }
        // The two-door list applies to type 6, so the mode is filled from a type 6 slot in both
        // passes and not from v.
        EXPECT_EQ(Rules::defaultCodeModeItems(6).at(Rules::fill(defaultController(6)).defaultCodeMode),
                  u"Door 1 Momentary, Door 2 Momentary"_s);
        EXPECT_EQ(Rules::onOffItems().at(v.cancelToggle), u"Disabled"_s);
        EXPECT_EQ(Rules::dtaItems().at(v.dta), u"Each DTA to its own door"_s);
    }
}

TEST(ControllerSettings, StoringUnchangedControlsRewritesOnlyTheFixedBits)
{
    // The trigger bytes are written whole (FF level, FE edge) and byte 36
    // gets every bit but its two options set, whatever the type.
    for (const int type : {0, 1, 3, 4, 5, 6}) {
        SCOPED_TRACE(type);
        const ControllerStruct before = defaultController(type);
        const ControllerStruct after = stored(before, [](ControllerEditorValues &) {});
        // Byte 36 goes from c3 (1100 0011) to ff: the four middle bits are set, and the option
        // bits were already set in the default block.
        EXPECT_EQ(changedBytes(before, after), (QStringList{u"12:01->ff"_s, u"13:01->ff"_s, u"36:c3->ff"_s}));
        EXPECT_EQ(after.Type, before.Type);
        EXPECT_EQ(after.Door1Name, before.Door1Name);
        EXPECT_EQ(after.ManagementCode, before.ManagementCode);
    }
}

TEST(ControllerSettings, EachControlWritesItsBits)
{
    // Byte 2 holds door 1's option bits and byte 3 door 2's. For example ed (1110 1101) becomes ec
    // when the door input goes on, as bit 0 is cleared, and ef when forced open goes off, as bit 1
    // is set. The door-open time takes two bytes, high byte first: 1000 is 0x03E8, so byte 8
    // becomes 03 and byte 9 e8.
    const struct {
        const char *name;
        int type;
        std::function<void(ControllerEditorValues &)> edit;
        QStringList changes; // beyond byte 36's fixed bits
    } cases[] = {
        {"DOTL 1000", 6, [](auto &v) { v.doors[0].dotlTime = 1000; }, {u"8:00->03"_s, u"9:3c->e8"_s}},
        {"DOTL off door 2", 6, [](auto &v) { v.doors[1].dotlTime = 0; }, {u"11:3c->00"_s}},
        {"ELC time", 6, [](auto &v) { v.doors[1].elcTime = 255; }, {u"5:0a->ff"_s}},
        {"high-security time", 6, [](auto &v) { v.doors[0].twoCodesTime = 1; }, {u"6:3c->01"_s}},
        {"DOOR input on", 6, [](auto &v) { v.doors[0].doorInput = 1; }, {u"2:ed->ec"_s}},
        {"forced open off", 6, [](auto &v) { v.doors[0].doorForced = 0; }, {u"2:ed->ef"_s}},
        {"lockout on", 6, [](auto &v) { v.doors[1].minLockout = 1; }, {u"3:ed->e9"_s}},
        {"relock off", 6, [](auto &v) { v.doors[0].autoRelock = 0; }, {u"2:ed->fd"_s}},
        {"ELC normally closed", 6, [](auto &v) { v.doors[0].elcType = 1; }, {u"2:ed->cd"_s}},
        {"sequential codes", 6, [](auto &v) { v.doors[0].twoCodesMode = 3; }, {u"2:ed->2d"_s}},
        {"NC Edge", 6, [](auto &v) { v.doors[0].egress = 3; }, {u"2:ed->e5"_s, u"12:01->fe"_s}},
        {"NO Edge", 6, [](auto &v) { v.doors[1].egress = 2; }, {u"13:01->fe"_s}},
        {"two-door code mode", 6, [](auto &v) { v.defaultCodeMode = 2; }, {u"37:05->09"_s}},
        {"cancel toggle on", 6, [](auto &v) { v.cancelToggle = 1; }, {u"36:c3->fd"_s}},
        {"DTA door 1 from both", 6, [](auto &v) { v.dta = 2; }, {u"36:c3->7f"_s}},
        {"one-door toggle", 5, [](auto &v) { v.defaultCodeMode = 1; }, {u"37:05->02"_s}},
        {"series 2 to 3 writes byte 37", 4, [](auto &v) { v.type = 5; }, {u"37:05->01"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // c.type is the type before the edit. The last row starts at 4 and switches to 5: the code
        // mode index stays 0, but the stored 05 is no one-door value, so the change of type must
        // rewrite byte 37 as 01.
        const ControllerStruct before = defaultController(c.type);
        QStringList changes = changedBytes(before, stored(before, c.edit));
        // Takes out the changes that any store makes. The match is on the full text, so a row that
        // alters one of these bytes keeps its own entry: "12:01->fe" for an edge trigger or
        // "36:c3->fd" for the cancel toggle.
        for (const QString &fixed : {u"12:01->ff"_s, u"13:01->ff"_s, u"36:c3->ff"_s})
            changes.removeAll(fixed);
        EXPECT_EQ(changes, c.changes);
    }
}

TEST(ControllerSettings, DefaultCodeModeReadsBackByType)
{
    // For type 6 a byte selects one of eight door combinations, and 0 or 0xFF reads as the first.
    // For the other types listed, 2 reads as index 1 and the remaining values as index 0.
    const struct {
        int type;
        uint8_t value;
        int index;
    } cases[] = {{6, 5, 0}, {6, 10, 1}, {6, 9, 2}, {6, 1, 3}, {6, 6, 4}, {6, 2, 5}, {6, 4, 6}, {6, 8, 7},
                 {6, 0, 0}, {6, 0xFF, 0}, {5, 2, 1}, {5, 1, 0}, {5, 5, 0}, {3, 2, 1}, {0, 0xFF, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(Rules::defaultCodeModeIndex(c.type, c.value), c.index) << c.type << " " << int(c.value);
        // 0 and 0xFF are left out of the way back because index 0 is written as 5, so they cannot
        // return to themselves.
        if (c.type == 6 && c.value != 0 && c.value != 0xFF) {
            EXPECT_EQ(Rules::defaultCodeModeByte(6, c.index), c.value);
        }
    }
    EXPECT_EQ(Rules::defaultCodeModeByte(5, 0), 1);
    EXPECT_EQ(Rules::defaultCodeModeByte(5, 1), 2);
}

TEST(ControllerSettings, EgressReadsTriggerOnlyForSeriesThree)
{
    ControllerStruct c = defaultController(6);
    c.Settings[2] = 0xE5; // egress normally closed
    c.Settings[12] = 0xFE; // edge
    // Index 3 is Normally Closed with an edge trigger. The same bytes under type 4 give 1, plain
    // Normally Closed, as byte 12 is not taken into account there.
    EXPECT_EQ(Rules::fill(c).doors[0].egress, 3);
    c.Type = 4;
    EXPECT_EQ(Rules::fill(c).doors[0].egress, 1);
    // A changed type keeps the index modulo the new count: NC Edge becomes
    // Normally Closed.
    EXPECT_EQ(Rules::egressItems(4).at(Rules::reselect(3, int(Rules::egressItems(4).size()))),
              u"Normally Closed"_s);
    // 7 modulo 2 is 1. An index of -1 needs its own handling, because -1 % 4 is -1 in C++ and
    // would not be a valid list index.
    EXPECT_EQ(Rules::reselect(7, 2), 1);
    EXPECT_EQ(Rules::reselect(-1, 4), 0);
}

// A block from the logger with bytes outside their fields: shown clamped,
// written back as it came when the operator changes nothing.
TEST(ControllerSettings, OutOfRangeBytesShowClampedAndGoBackUnchanged)
{
    ControllerStruct c = defaultController(6);
    c.Settings[4] = 0;    // ELC time 0
    c.Settings[7] = 0;    // high-security time 0
    c.Settings[8] = 0xFF; // DOTL 0xFFFF
    c.Settings[9] = 0xFF;
    c.Settings[36] = 0x03; // DTA bits 00: no such mode
    c.Settings[37] = 0x0F; // no such combination
    c.ManagementCode = {0x12, 0xCF, 0xFF, 0xFF, 0xFF}; // a nibble the keypad has not got
    const ControllerEditorValues v = Rules::fill(c);
    // Zero times are raised to 1, and 0xFFFF (65535) is lowered to 9999. DTA bits 00 show as index
    // 2 and the unknown code mode as index 0. The code text ends at the nibble C, leaving "12".
    EXPECT_EQ(v.doors[0].elcTime, 1);
    EXPECT_EQ(v.doors[1].twoCodesTime, 1);
    EXPECT_EQ(v.doors[0].dotlTime, 9999);
    EXPECT_EQ(v.dta, 2);
    EXPECT_EQ(v.defaultCodeMode, 0);
    EXPECT_EQ(v.managementCode, u"12"_s);

    // The controls now hold clamped values such as 1 for the stored 0, but they equal what fill()
    // gave, so the raw bytes must survive. Comparing with the block instead would overwrite them.
    const ControllerStruct unchanged = stored(c, [](ControllerEditorValues &) {});
    // Only the fixed bits change.
    EXPECT_EQ(changedBytes(c, unchanged), (QStringList{u"12:01->ff"_s, u"13:01->ff"_s, u"36:03->3f"_s}));
    EXPECT_EQ(unchanged.ManagementCode, c.ManagementCode);

    // Changed controls are written within range.
    const ControllerStruct changed = stored(c, [](ControllerEditorValues &e) {
        // 10000 is above the limit and is stored as 9999, which is 0x270F: 27 in byte 8 and 0F in
        // byte 9.
        e.doors[0].dotlTime = 10000;
        e.dta = 1;
        e.defaultCodeMode = 1;
        e.managementCode = u"1234"_s;
    });
    EXPECT_EQ(changed.Settings[8], 0x27);
    EXPECT_EQ(changed.Settings[9], 0x0F);
    // DTA index 1 sets the top two bits to 10, and the other bits are all set: 1011 1111 is BF.
    EXPECT_EQ(changed.Settings[36], 0xBF);
    EXPECT_EQ(changed.Settings[37], 0x0A);
    EXPECT_EQ(CodeToText(changed.ManagementCode), u"1234"_s);

    // A type the catalogue does not know is no controller.
    c.Type = 9;
    // The type falls back to 0, the same as an empty slot.
    EXPECT_EQ(Rules::fill(c).type, 0);
    EXPECT_EQ(ControllerTypes::name(9), u"none"_s);
}

TEST(ControllerSettings, NamesAreTrimmedAndAnEmptyCodeIsNoCode)
{
    ControllerStruct c = defaultController(4);
    c.ManagementCode = {0x12, 0x34, 0xFF, 0xFF, 0xFF};
    // Clearing the text is a change by the operator, so the stored 1234 is replaced by NoCode. In
    // the test above, a code that could not be shown in full was left as it was because its text
    // had not been touched.
    const ControllerStruct after = stored(c, [](ControllerEditorValues &v) {
        v.doors[0].name = u"  Gate  "_s;
        v.managementCode.clear();
    });
    EXPECT_EQ(after.Door1Name, u"Gate"_s);
    EXPECT_EQ(after.ManagementCode, NoCode);
}

TEST(ControllerSettings, TypesEnableTheirControls)
{
    using E = Rules::Enabling;
    // Compares field by field. A field added to Enabling has to be added here too, or a difference
    // in it would go unnoticed.
    auto same = [](const E &a, const E &b) {
        return a.managementCode == b.managementCode && a.names == b.names && a.options == b.options &&
               a.defaultCodeMode == b.defaultCodeMode && a.cancelToggle == b.cancelToggle && a.dta == b.dta;
    };
    // Odd types enable the first door of a pair and even types both. Types 1 and 2 leave the
    // second pair off, types 5 and 6 add two of the last three switches, and type 6 alone has the
    // third.
    const struct {
        int type;
        E expected;
    } cases[] = {
        {0, E{}},
        {1, E{true, {true, false}, {false, false}, false, false, false}},
        {2, E{true, {true, true}, {false, false}, false, false, false}},
        {3, E{true, {true, false}, {true, false}, false, false, false}},
        {4, E{true, {true, true}, {true, true}, false, false, false}},
        {5, E{true, {true, false}, {true, false}, true, true, false}},
        {6, E{true, {true, true}, {true, true}, true, true, true}},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(same(Rules::enabling(c.type), c.expected)) << c.type;
    EXPECT_EQ(ControllerTypes::editorItems().first(), u"(none)"_s);
    // The seven entries are "(none)" and the six controller types 1 to 6.
    EXPECT_EQ(ControllerTypes::editorItems().size(), 7);
}

TEST(ControllerEditorChecks, RunInOrderAndStopAtTheFirst)
{
    SiteData site;
    SiteDataFile::setDefaults(site);
    TextToCode(u"4711"_s, site.Users[123].Code); // a free slot's code counts too
    // Builds editor values directly, without fill(), so a row can hold text that no stored block
    // would produce, such as "12a4".
    auto values = [](int type, const QString &code, const QString &name1, const QString &name2) {
        ControllerEditorValues v;
        v.type = type;
        v.managementCode = code;
        v.doors[0].name = name1;
        v.doors[1].name = name2;
        return v;
    };
    using F = ControllerEditorChecks::Field;
    // Step 0 means that all checks passed; otherwise it is the number of the check that failed,
    // and focus names the field to return to. The row with code "12" also has empty names, yet it
    // reports step 2, which shows that later checks are not run. An empty code is allowed and goes
    // on to the names. Two characters are too few for a name and three are enough, and a one-door
    // type does not look at door 2's name.
    const struct {
        const char *name;
        ControllerEditorValues values;
        int step;
        F focus;
        QString message;
    } cases[] = {
        {"no controller: nothing checked", values(0, u"x"_s, u""_s, u""_s), 0, F::None, {}},
        {"bad character", values(2, u"12a4"_s, u""_s, u""_s), 1, F::ManagementCode,
         u"The Management Code contains invalid characters"_s},
        {"two digits", values(2, u"12"_s, u""_s, u""_s), 2, F::ManagementCode, u"The Management Code is too short"_s},
        {"leading star", values(2, u"*123"_s, u""_s, u""_s), 3, F::ManagementCode,
         u"The Management Code cannot start with a * or #"_s},
        {"a user's code", values(2, u"4711"_s, u""_s, u""_s), 4, F::ManagementCode,
         u"The Management Code is the same as a User Code"_s},
        {"short door 1", values(2, u""_s, u"AB"_s, u""_s), 5, F::Out1Name, u"The name for Output 1 is too short"_s},
        {"short door 2 on a two-door", values(2, u"123"_s, u"ABC"_s, u"AB"_s), 6, F::Out2Name,
         u"The name for Output 2 is too short"_s},
        {"one-door with empty door 2", values(3, u""_s, u"ABC"_s, u""_s), 0, F::None, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The site is passed in because step 4 compares the code with those of the users, here
        // 4711 in slot 123.
        const auto r = ControllerEditorChecks::check(site, c.values);
        EXPECT_EQ(r.step, c.step);
        EXPECT_EQ(r.focus, c.focus);
        EXPECT_EQ(r.message, c.message);
    }
}

} // namespace
} // namespace kvr
