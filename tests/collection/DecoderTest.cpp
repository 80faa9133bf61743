/*
 * Feeds raw ten-byte logger records to the decoder and checks three results: the event it fills
 * in, the calls it makes to the program, and what it changes in the site data. A large table
 * covers the texts and calls of each record group, and the tests after it cover the state: output
 * modes, controller settings, name history and fetches. Decoding writes to the site, so tests that
 * check those writes build a new one for each case. The fake sync records its calls in order, and
 * its hooks let a test fill in site data in the middle of a decode, as a real fetch would.
 */
#include "DecoderTestSite.h"
#include "RetrieverFakeChannel.h"
#include "support/FakeMessageService.h"
#include "support/FakeShell.h"

#include "collection/EventDecoder.h"
#include "events/EventKinds.h"
#include "site/LoggerUserFetch.h"

#include <gtest/gtest.h>

using namespace kvr;
using namespace kvr::test;

namespace {

// One record and what must come of it. The calls are compared for every row, but the event fields
// only when the record is accepted, so in a refused row they are mere filler: the dropped record
// from controller index 4 is judged by its result and its "J4" alone.
struct DecodeCase {
    const char *label;
    // Byte 0 holds the group in its high nibble. Bytes 2 and 3 are a number, high byte first: 0x03
    // 0x1F is user 799, the last one accepted, and 0x03 0x20 is 800, refused. With two codes the
    // second user is byte 0's low nibble and byte 1, so 0x11 0x59 gives 0x159, user 345, Bob. Byte
    // 5 holds the controller in its high nibble and the door in its low one: 0x12 is controller
    // index 1, door index 1.
    std::array<uint8_t, 6> head;
    bool ok;
    // The kind also selects the colour class, which ColourClassOfEveryKind checks separately.
    int kind;
    const char *event;
    const char *action;
    const char *door;
    // Counted from 0, while the texts count from 1: index 4 appears as "Cont 5". Controller events
    // are refused from nibble 8 on, but the logger's own events keep the nibble as it came, so
    // 0xF0 gives 15.
    int controller;
    // Door nibbles 0 and 1 both mean the first door, index 0; nibble 2 means the second, index 1.
    int doorIndex;
    // Calls stand in the order made. "A20:-c" asks for user 20's code but not the name, "A21:nc"
    // for both, "J1" for the controller at index 1, and "S" is a save. So "A20:-c S" also fixes
    // that the save comes after the fetch.
    const char *calls; // the decoder's calls to the program, see FakeSiteSync
};

// Puts the fields into one string, so that a single comparison covers them and a failure prints
// the whole event next to the expected one. The overload for DecodeCase has to keep exactly the
// same layout, separators included, or every accepted row would fail.
std::string describe(const EventStruct &e)
{
    return std::to_string(e.Kind) + " | " + e.EventText.toStdString() + " | " + e.ActionText.toStdString() +
           " | " + e.DoorText.toStdString() + " | c" + std::to_string(e.Controller) + " d" +
           std::to_string(e.Door);
}

// The expected side of the comparison. A field added to one overload must be added to the other at
// the same place.
std::string describe(const DecodeCase &c)
{
    return std::to_string(c.kind) + " | " + c.event + " | " + c.action + " | " + c.door + " | c" +
           std::to_string(c.controller) + " d" + std::to_string(c.doorIndex);
}

// Bytes 0..5 of each record; the time stamp is EventTime. Controller 1 of the
// site is index 0 (two doors), 2 is index 1 (one door), 3 is index 2 (type 6),
// 4 is index 3 (type 5), 5 is index 4 (not known yet).
const DecodeCase Cases[] = {
    // group 0: access with one code; Alice is Momentary on both doors of controller 1
    {"momentary, mode known", {0x00, 0, 0, 12, 0x49, 0x00}, true, 1, "Alice", "Momentary", "Front", 0, 0, ""},
    {"toggle off learns toggle",
     {0x00, 0, 0, 12, 0x41, 0x00},
     true,
     1,
     "Alice",
     "Toggle Off (Locked)",
     "Front",
     0,
     0,
     "S"},
    {"denied learns disabled",
     {0x00, 0, 0, 12, 0x42, 0x00},
     true,
     5,
     "Alice",
     "Access Denied",
     "Front",
     0,
     0,
     "S"},
    {"toggle on", {0x00, 0, 0, 12, 0x45, 0x02}, true, 1, "Alice", "Toggle On (Unlocked)", "Back", 0, 1, "S"},
    {"toggle off by momentary",
     {0x00, 0, 0, 12, 0x4B, 0x02},
     true,
     1,
     "Alice",
     "Toggle Off (Locked)",
     "Back",
     0,
     1,
     ""},
    {"door nibble 1 is door 1",
     {0x00, 0, 0, 12, 0x49, 0x01},
     true,
     1,
     "Alice",
     "Momentary",
     "Front",
     0,
     0,
     ""},
    {"unknown action", {0x00, 0, 0, 12, 0x43, 0x00}, false, 0, "", "", "", 0, 0, ""},
    {"user 799", {0x00, 0, 0x03, 0x1F, 0x49, 0x00}, true, 1, "Zed", "Momentary", "Front", 0, 0, "S"},
    {"user 800", {0x00, 0, 0x03, 0x20, 0x49, 0x00}, false, 0, "", "", "", 0, 0, ""},
    {"controller nibble 8", {0x00, 0, 0, 12, 0x49, 0x80}, false, 0, "", "", "", 0, 0, ""},
    {"no code: fetch the code",
     {0x00, 0, 0, 20, 0x49, 0x10},
     true,
     1,
     "Carl",
     "Momentary",
     "Gate",
     1,
     0,
     "A20:-c S"},
    {"no code, no name: fetch both",
     {0x00, 0, 0, 21, 0x49, 0x10},
     true,
     1,
     "User #021",
     "Momentary",
     "Gate",
     1,
     0,
     "A21:nc S"},
    {"no name: fetch the name",
     {0x00, 0, 0, 22, 0x49, 0x10},
     true,
     1,
     "User #022",
     "Momentary",
     "Gate",
     1,
     0,
     "A22:n- S"},
    // group 1: two codes; the second user is byte 0's low nibble and byte 1
    {"two codes",
     {0x11, 0x59, 0, 12, 0x4A, 0x00},
     true,
     1,
     "Alice & Bob",
     "Momentary (High Security Mode)",
     "Front",
     0,
     0,
     ""},
    {"two codes denied",
     {0x11, 0x59, 0, 12, 0x4E, 0x12},
     true,
     5,
     "Alice & Bob",
     "Access Denied",
     "Gate2",
     1,
     1,
     ""},
    {"two codes, bad action", {0x11, 0x59, 0, 12, 0x49, 0x00}, false, 0, "", "", "", 0, 0, ""},
    {"two codes, second user 800", {0x13, 0x20, 0, 12, 0x4A, 0x00}, false, 0, "", "", "", 0, 0, ""},
    {"two codes, first user 800", {0x11, 0x59, 0x03, 0x20, 0x4A, 0x00}, false, 0, "", "", "", 0, 0, ""},
    // group 2
    {"management code used", {0x20, 0, 0, 0, 0, 0x02}, true, 3, "Management Code Used", "", "Back", 0, 1, ""},
    {"management code, nibble 9", {0x20, 0, 0, 0, 0, 0x90}, false, 0, "", "", "", 0, 0, ""},
    // group 3: keypad code programming
    {"code deleted",
     {0x30, 0, 0, 5, 0, 0x02},
     true,
     4,
     "User #005",
     "Code Deleted",
     "Front & Back",
     0,
     1,
     "A5:nc S"},
    {"code added",
     {0x30, 1, 0x01, 0x2C, 0, 0x10},
     true,
     4,
     "User #300",
     "Code Added",
     "Gate",
     1,
     0,
     "A300:nc S"},
    {"output mode changed",
     {0x30, 2, 0, 5, 0, 0x10},
     true,
     4,
     "User #005",
     "Output(s) Mode Changed",
     "Gate",
     1,
     0,
     "A5:nc S"},
    {"code change, bad sub-code", {0x30, 3, 0, 5, 0, 0x10}, false, 0, "", "", "", 0, 0, ""},
    {"all codes deleted",
     {0x30, 0, 0xFF, 0xFD, 0, 0x00},
     true,
     4,
     "All User Codes Deleted",
     "",
     "Front & Back",
     0,
     0,
     ""},
    {"controller factory reset",
     {0x30, 0, 0xFF, 0xFE, 0, 0x10},
     true,
     4,
     "Factory Reset on Controller",
     "",
     "Gate",
     1,
     0,
     "J1"},
    {"management code deleted",
     {0x30, 0, 0xFF, 0xFF, 0, 0x00},
     true,
     4,
     "Management Code",
     "Deleted",
     "Front & Back",
     0,
     0,
     "J0"},
    {"management code added",
     {0x30, 1, 0xFF, 0xFF, 0, 0x00},
     true,
     4,
     "Management Code",
     "Added",
     "Front & Back",
     0,
     0,
     "J0"},
    {"management code, bad sub-code", {0x30, 2, 0xFF, 0xFF, 0, 0x00}, false, 0, "", "", "", 0, 0, ""},
    {"number 0xFFFC", {0x30, 0, 0xFF, 0xFC, 0, 0x00}, false, 0, "", "", "", 0, 0, ""},
    {"number 800", {0x30, 0, 0x03, 0x20, 0, 0x00}, false, 0, "", "", "", 0, 0, ""},
    {"code change, nibble 8", {0x30, 0, 0, 5, 0, 0x80}, false, 0, "", "", "", 0, 0, ""},
    // group 4: nine digits from byte 0's low nibble on
    {"invalid code",
     {0x41, 0x23, 0x45, 0x67, 0x89, 0x00},
     true,
     12,
     "Invalid Code: 123456789",
     "Access Denied",
     "Front",
     0,
     0,
     ""},
    {"invalid code with * and #",
     {0x4A, 0xB1, 0xCF, 0xFF, 0xFF, 0x12},
     true,
     12,
     "Invalid Code: *#1",
     "Access Denied",
     "Gate2",
     1,
     1,
     ""},
    {"invalid code, nibble 15", {0x41, 0x23, 0x45, 0x67, 0x89, 0xF0}, false, 0, "", "", "", 0, 0, ""},
    // group 7: keypad settings; per-door below 0x8A, controller-wide above
    {"relock disabled",
     {0x70, 0x80, 0, 0, 0, 0x00},
     true,
     3,
     "Automatic Relock",
     "Disabled",
     "Front",
     0,
     0,
     ""},
    {"relock enabled, door 2",
     {0x70, 0x80, 0, 1, 0, 0x02},
     true,
     3,
     "Automatic Relock",
     "Enabled",
     "Back",
     0,
     1,
     ""},
    {"egress normally open",
     {0x70, 0x81, 0, 0, 0, 0x00},
     true,
     3,
     "Egress Switch type set to",
     "Normally Open",
     "Front",
     0,
     0,
     ""},
    {"egress normally closed",
     {0x70, 0x81, 0, 1, 0, 0x00},
     true,
     3,
     "Egress Switch type set to",
     "Normally Closed",
     "Front",
     0,
     0,
     ""},
    {"egress open, edge",
     {0x70, 0x81, 0, 2, 0, 0x00},
     true,
     3,
     "Egress Switch type set to",
     "Normally Open",
     "Front",
     0,
     0,
     ""},
    {"ELC relay type",
     {0x70, 0x82, 0, 0, 0, 0x00},
     true,
     3,
     "ELC Relay type set to",
     "Normally Open",
     "Front",
     0,
     0,
     ""},
    {"ELC relay time",
     {0x70, 0x83, 0x01, 0x2C, 0, 0x00},
     true,
     3,
     "ELC Relay time set to",
     "300 seconds",
     "Front",
     0,
     0,
     ""},
    {"door input", {0x70, 0x84, 0, 1, 0, 0x00}, true, 3, "Door Input", "Enabled", "Front", 0, 0, ""},
    {"DOTL time", {0x70, 0x85, 0, 30, 0, 0x00}, true, 3, "DOTL time set to", "30 seconds", "Front", 0, 0, ""},
    {"forced open detection",
     {0x70, 0x86, 0, 0, 0, 0x00},
     true,
     3,
     "Door Forced Open detection",
     "Disabled",
     "Front",
     0,
     0,
     ""},
    {"one minute lockout",
     {0x70, 0x87, 0, 1, 0, 0x00},
     true,
     3,
     "One Minute Lockout",
     "Enabled",
     "Front",
     0,
     0,
     ""},
    {"high security 1",
     {0x70, 0x88, 0, 1, 0, 0x00},
     true,
     3,
     "High Security Mode set",
     "Any two user codes",
     "Front",
     0,
     0,
     ""},
    {"high security 2",
     {0x70, 0x88, 0, 2, 0, 0x00},
     true,
     3,
     "High Security Mode set",
     "User 000 or 001 and any other",
     "Front",
     0,
     0,
     ""},
    {"high security 3",
     {0x70, 0x88, 0, 3, 0, 0x00},
     true,
     3,
     "High Security Mode set",
     "Sequentially stored user codes",
     "Front",
     0,
     0,
     ""},
    {"high security 0",
     {0x70, 0x88, 0, 0, 0, 0x00},
     true,
     3,
     "High Security Mode set",
     "Normal Mode",
     "Front",
     0,
     0,
     ""},
    {"high security time",
     {0x70, 0x89, 0, 5, 0, 0x00},
     true,
     3,
     "High Security Mode Time set to",
     "5 seconds",
     "Front",
     0,
     0,
     ""},
    {"default mode toggle, two doors",
     {0x70, 0x90, 0, 2, 0, 0x02},
     true,
     4,
     "Default Code mode set to",
     "Toggle",
     "Front & Back",
     0,
     1,
     ""},
    {"default mode momentary, one door",
     {0x70, 0x90, 0, 1, 0, 0x10},
     true,
     4,
     "Default Code mode set to",
     "Momentary",
     "Gate",
     1,
     0,
     ""},
    {"default mode, type 5",
     {0x70, 0x90, 0, 2, 0, 0x30},
     true,
     4,
     "Default Code mode set to",
     "Toggle",
     "Store",
     3,
     0,
     ""},
    {"default mode, type 5 other",
     {0x70, 0x90, 0, 6, 0, 0x30},
     true,
     4,
     "Default Code mode set to",
     "Momentary",
     "Store",
     3,
     0,
     ""},
    {"type 6 mode 1",
     {0x70, 0x90, 0, 1, 0, 0x20},
     true,
     4,
     "Default Code mode set to",
     "Door 1 Momentary, Door 2 Disabled",
     "Lab A & Lab B",
     2,
     0,
     ""},
    {"type 6 mode 2",
     {0x70, 0x90, 0, 2, 0, 0x20},
     true,
     4,
     "Default Code mode set to",
     "Door 1 Toggle, Door 2 Disabled",
     "Lab A & Lab B",
     2,
     0,
     ""},
    {"type 6 mode 4",
     {0x70, 0x90, 0, 4, 0, 0x20},
     true,
     4,
     "Default Code mode set to",
     "Door 1 Disabled, Door 2 Momentary",
     "Lab A & Lab B",
     2,
     0,
     ""},
    {"type 6 mode 6",
     {0x70, 0x90, 0, 6, 0, 0x20},
     true,
     4,
     "Default Code mode set to",
     "Door 1 Toggle, Door 2 Momentary",
     "Lab A & Lab B",
     2,
     0,
     ""},
    {"type 6 mode 8",
     {0x70, 0x90, 0, 8, 0, 0x20},
     true,
     4,
     "Default Code mode set to",
     "Door 1 Disabled, Door 2 Toggle",
     "Lab A & Lab B",
     2,
     0,
     ""},
    {"type 6 mode 9",
     {0x70, 0x90, 0, 9, 0, 0x20},
     true,
     4,
     "Default Code mode set to",
     "Door 1 Momentary, Door 2 Toggle",
     "Lab A & Lab B",
     2,
     0,
     ""},
    {"type 6 mode 10",
     {0x70, 0x90, 0, 10, 0, 0x20},
     true,
     4,
     "Default Code mode set to",
     "Door 1 Toggle, Door 2 Toggle",
     "Lab A & Lab B",
     2,
     0,
     ""},
    {"type 6 mode 5",
     {0x70, 0x90, 0, 5, 0, 0x20},
     true,
     4,
     "Default Code mode set to",
     "Door 1 Momentary, Door 2 Momentary",
     "Lab A & Lab B",
     2,
     0,
     ""},
    {"momentary cancels toggle",
     {0x70, 0x91, 0, 1, 0, 0x00},
     true,
     4,
     "Momentary Codes cancel Toggle",
     "Enabled",
     "Front & Back",
     0,
     0,
     ""},
    {"DTA 1",
     {0x70, 0x98, 0, 1, 0, 0x00},
     true,
     4,
     "DTA Input to door control set",
     "Both doors from either",
     "Front & Back",
     0,
     0,
     ""},
    {"DTA 2",
     {0x70, 0x98, 0, 2, 0, 0x00},
     true,
     4,
     "DTA Input to door control set",
     "Door 1 from both",
     "Front & Back",
     0,
     0,
     ""},
    {"DTA 0",
     {0x70, 0x98, 0, 0, 0, 0x00},
     true,
     4,
     "DTA Input to door control set",
     "Each to its own door",
     "Front & Back",
     0,
     0,
     ""},
    {"series 2 compatibility",
     {0x70, 0x99, 0, 0, 0, 0x10},
     true,
     4,
     "Series 2 Compatibility",
     "Disabled",
     "Gate",
     1,
     0,
     ""},
    {"setting 0x8A", {0x70, 0x8A, 0, 1, 0, 0x00}, false, 0, "", "", "", 0, 0, ""},
    {"setting 0x92", {0x70, 0x92, 0, 1, 0, 0x00}, false, 0, "", "", "", 0, 0, ""},
    {"setting, nibble 8", {0x70, 0x80, 0, 1, 0, 0x80}, false, 0, "", "", "", 0, 0, ""},
    // group 15: status of doors, controllers and the logger
    {"egress activated", {0xF0, 0x10, 0, 0, 0, 0x02}, true, 10, "Egress", "Activated", "Back", 0, 1, ""},
    {"egress released", {0xF0, 0x11, 0, 0, 0, 0x00}, true, 11, "Egress", "Released", "Front", 0, 0, ""},
    {"lockout", {0xF0, 0x12, 0, 0, 0, 0x10}, true, 7, "1 Minute Lockout", "", "Gate", 1, 0, ""},
    {"door open too long",
     {0xF0, 0x13, 0, 0, 0, 0x00},
     true,
     8,
     "Door Open Too Long Alarm",
     "",
     "Front",
     0,
     0,
     ""},
    {"door forced", {0xF0, 0x14, 0, 0, 0, 0x00}, true, 9, "Door Forced Open Alarm", "", "Front", 0, 0, ""},
    {"controller offline",
     {0xF0, 0x80, 0, 0, 0, 0x02},
     true,
     6,
     "Controller 1",
     "Offline",
     "Front & Back",
     0,
     1,
     ""},
    {"controller online", {0xF0, 0x81, 0, 0, 0, 0x10}, true, 2, "Controller 2", "Online", "Gate", 1, 0, ""},
    {"QDC1 power up",
     {0xF0, 0xE1, 0, 0, 0, 0x20},
     true,
     2,
     "Controller 3: QDC1 Series 1",
     "Power Up",
     "Lab A",
     2,
     0,
     ""},
    {"QDC2 power up",
     {0xF0, 0xE2, 2, 0, 0, 0x10},
     true,
     2,
     "Controller 2: QDC2 Series 3",
     "Power Up",
     "Gate & Gate2",
     1,
     0,
     ""},
    {"logger factory reset", {0xF0, 0xFB, 0, 0, 0, 0xF0}, true, 200, "KVR1 factory reset", "", "", 15, 0, ""},
    {"logger users cleared",
     {0xF0, 0xFC, 0, 0, 0, 0x90},
     true,
     200,
     "KVR1 Event Users Cleared",
     "",
     "",
     9,
     0,
     ""},
    {"logger buffer cleared",
     {0xF0, 0xFD, 0, 0, 0, 0x00},
     true,
     200,
     "KVR1 Event Buffer Cleared",
     "",
     "",
     0,
     0,
     ""},
    {"logger time set", {0xF0, 0xFE, 0, 0, 0, 0x80}, true, 200, "Time & Date set on KVR1", "", "", 8, 0, ""},
    {"logger power up", {0xF0, 0xFF, 0, 0, 0, 0x12}, true, 200, "KVR1 Power Up", "", "", 1, 1, ""},
    {"status 0x15", {0xF0, 0x15, 0, 0, 0, 0x00}, false, 0, "", "", "", 0, 0, ""},
    {"status 0xFA", {0xF0, 0xFA, 0, 0, 0, 0x00}, false, 0, "", "", "", 0, 0, ""},
    {"lockout, nibble 9", {0xF0, 0x12, 0, 0, 0, 0x90}, false, 0, "", "", "", 0, 0, ""},
    {"controller online, nibble 8", {0xF0, 0x81, 0, 0, 0, 0x80}, false, 0, "", "", "", 0, 0, ""},
    // a controller the program does not know: default names, then one 'J'
    {"unknown controller",
     {0x20, 0, 0, 0, 0, 0x40},
     true,
     3,
     "Management Code Used",
     "",
     "Cont 5 Door 1",
     4,
     0,
     "J4"},
    {"unknown controller, management code",
     {0x30, 1, 0xFF, 0xFF, 0, 0x40},
     true,
     4,
     "Management Code",
     "Added",
     "Cont 5 Door 1",
     4,
     0,
     "J4"},
    {"unknown controller, dropped record", {0x50, 0, 0, 0, 0, 0x40}, false, 0, "", "", "", 4, 0, "J4"},
};

// Runs each row on its own, with the label in the trace because the table rows share one set of
// checks. Rows must not depend on each other: a new site per row keeps a mode learned in one, such
// as Alice's toggle, from changing the calls expected in the next.
TEST(Decoder, DecodesEveryGroupAndTableRow)
{
    for (const DecodeCase &c : Cases) {
        SCOPED_TRACE(c.label);
        // Rebuilt for each row, since a decode can change a user's modes or a controller's
        // settings.
        auto site = makeDecoderSite();
        FakeSiteSync sync;
        EventDecoder decoder(*site, sync);
        const auto raw = rawRecord(c.head);
        EventStruct event;
        // The event arrives with old text in it, as a reused one would. An accepted record must
        // replace that text, not keep it or append to it.
        event.EventText = QStringLiteral("left over");
        const bool ok = decoder.DecodeEvent(raw.data(), event);
        EXPECT_EQ(ok, c.ok);
        // Checked for refused records too: a record from a known controller that is turned down
        // must cause no fetch or save, while one from an unknown controller still asks for that
        // controller.
        EXPECT_EQ(sync.joined(), c.calls);
        // A wrong result is already reported above; comparing the texts as well would only add
        // noise, and for a refused record the event's content is not laid down.
        if (ok && c.ok) {
            EXPECT_EQ(describe(event), describe(c));
            EXPECT_EQ(event.Time, EventTime);
        }
    }
}

// The nine groups here and the seven the table decodes make up all sixteen values of the high
// nibble. The other bytes would be a good access by user 12 in group 0, so it is the group alone
// that gets the record refused.
TEST(Decoder, DropsTheGroupsThatCarryNoEvents)
{
    auto site = makeDecoderSite();
    FakeSiteSync sync;
    EventDecoder decoder(*site, sync);
    for (int group : {0x5, 0x6, 0x8, 0x9, 0xA, 0xB, 0xC, 0xD, 0xE}) {
        // The group is shifted into the high nibble, so 0x5 becomes 0x50 and the low nibble stays
        // 0. Controller nibble 0 is a known controller, which keeps a fetch for an unknown one out
        // of the call list.
        const auto raw = rawRecord({uint8_t(group << 4), 0x10, 0, 12, 0x49, 0x00});
        EventStruct event;
        EXPECT_FALSE(decoder.DecodeEvent(raw.data(), event)) << group;
    }
    // One decoder and one sync serve the whole loop, so this single check covers all nine groups.
    EXPECT_TRUE(sync.calls.isEmpty());
}

// The stamp is in bytes 6 to 9 and runs the opposite way to the number in bytes 2 and 3, which has
// its high byte first. Swapping the two orders would still give plausible values, so it is pinned
// with four different bytes.
TEST(Decoder, TimeStampIsTakenLeastSignificantByteFirst)
{
    auto site = makeDecoderSite();
    FakeSiteSync sync;
    EventDecoder decoder(*site, sync);
    // A logger power-up, which needs no user or door. The bytes 0x78 0x56 0x34 0x92 become
    // 0x92345678; the last has its top bit set, so the test also shows that this bit stays in the
    // event's time.
    const std::array<uint8_t, 10> raw{0xF0, 0xFF, 0, 0, 0, 0, 0x78, 0x56, 0x34, 0x92};
    EventStruct event;
    ASSERT_TRUE(decoder.DecodeEvent(raw.data(), event));
    EXPECT_EQ(event.Time, 0x92345678u);
}

// Each user has one mode byte per controller with two bits per door: bits 0-1 for door 1 and bits
// 2-3 for door 2, where 0 is disabled, 1 momentary and 2 toggle. An access shows which mode the
// logger applied, and the decoder writes it to that door's bits. With 0x05 both doors are
// momentary; a toggle at door 2 turns it into 0x09, and a denial there into 0x01.
TEST(Decoder, AccessLearnsOnlyTheModeBitsOfItsDoor)
{
    struct ModeCase {
        uint8_t action;
        uint8_t doorNibble;
        uint8_t before;
        uint8_t after;
        // True only where the byte changes. An access that confirms the known mode must not cause
        // a save, or each entry through a door would write the site again.
        bool saved;
    };
    const ModeCase cases[] = {
        {0x41, 0x02, 0x05, 0x09, true},  // door 2 toggle: bits 2-3 only
        {0x42, 0x02, 0x05, 0x01, true},  // door 2 denied: disabled
        {0x45, 0x00, 0x05, 0x06, true},  // door 1 toggle: bits 0-1 only
        {0x49, 0x00, 0x0A, 0x09, true},  // door 1 momentary
        {0x49, 0x02, 0x05, 0x05, false}, // already momentary: no change, no save
        {0x4B, 0x00, 0x05, 0x05, false},
    };
    for (const ModeCase &c : cases) {
        SCOPED_TRACE(c.action);
        auto site = makeDecoderSite();
        // Index 0 is the controller under test. Index 1 holds 0x0F, with all four mode bits set,
        // so that a write to the wrong controller's byte would show.
        site->Users[12].OutputModes = {c.before, 0x0F, 0, 0, 0, 0, 0, 0};
        FakeSiteSync sync;
        EventDecoder decoder(*site, sync);
        const auto raw = rawRecord({0x00, 0, 0, 12, c.action, c.doorNibble});
        EventStruct event;
        ASSERT_TRUE(decoder.DecodeEvent(raw.data(), event));
        EXPECT_EQ(site->Users[12].OutputModes[0], c.after);
        EXPECT_EQ(site->Users[12].OutputModes[1], 0x0F);
        // No 'A' is expected in any case: this user's name and code are both known, so a save is
        // the only call that can come.
        EXPECT_EQ(sync.joined(), c.saved ? "S" : "");
    }
}

// User 21 has neither name nor code, so decoding the access fetches both. The event must take its
// name after that fetch; if it were read before, it would say "User #021", as the table row
// without a hook does.
TEST(Decoder, NameShownIsTheOneFetchedForTheAccess)
{
    auto site = makeDecoderSite();
    FakeSiteSync sync;
    // Runs inside DecodeEvent. It sets the name only when the name is asked for, so the test fails
    // as well if the decoder asks for the code alone.
    sync.onFetchUser = [&](int slot, bool takeName, bool) {
        if (takeName)
            site->Users[slot].Name = QStringLiteral("Dora");
    };
    EventDecoder decoder(*site, sync);
    const auto raw = rawRecord({0x00, 0, 0, 21, 0x49, 0x10});
    EventStruct event;
    ASSERT_TRUE(decoder.DecodeEvent(raw.data(), event));
    EXPECT_EQ(event.EventText, QStringLiteral("Dora"));
}

// Numbers 0xFFFD (all codes deleted) and 0xFFFE (factory reset) wipe the modes of every user, but
// only in the byte of the controller that sent the record. No "S" is expected, though user data
// changed; the reset alone asks for its controller again.
TEST(Decoder, CodeWipesClearThatControllersModesWithoutSaving)
{
    // These are the low bytes; the high byte 0xFF is put in when the record is built below.
    for (uint8_t number : {0xFD, 0xFE}) {
        SCOPED_TRACE(number);
        auto site = makeDecoderSite();
        // Three controllers get modes for every user, so the check can tell clearing index 1 from
        // clearing the neighbours at 0 and 2.
        for (UserStruct &user : site->Users)
            user.OutputModes = {0x05, 0x0A, 0x05, 0, 0, 0, 0, 0};
        FakeSiteSync sync;
        EventDecoder decoder(*site, sync);
        const auto raw = rawRecord({0x30, 0, 0xFF, number, 0, 0x10});
        EventStruct event;
        ASSERT_TRUE(decoder.DecodeEvent(raw.data(), event));
        // An assertion that ends the test at the first wrong user, instead of one failure for
        // each. The extra parentheses keep the commas of the array from being read as macro
        // arguments.
        for (const UserStruct &user : site->Users)
            ASSERT_EQ(user.OutputModes, (std::array<uint8_t, 8>{0x05, 0x00, 0x05, 0, 0, 0, 0, 0}));
        EXPECT_EQ(sync.joined(), number == 0xFE ? "J1" : "");
    }

    // The number just below the special ones, 0xFFFC, is refused, and a refused record must leave
    // the modes alone. A mode is set first so that a wipe would be seen.
    auto site = makeDecoderSite();
    site->Users[3].OutputModes[1] = 0x05;
    FakeSiteSync sync;
    EventDecoder decoder(*site, sync);
    const auto raw = rawRecord({0x30, 0, 0xFF, 0xFC, 0, 0x10});
    EventStruct event;
    EXPECT_FALSE(decoder.DecodeEvent(raw.data(), event));
    EXPECT_EQ(site->Users[3].OutputModes[1], 0x05);
}

// A setting changed at the keypad must reach the controller's settings bytes, with only the bits
// of that setting touched. Settings for a door use two neighbouring bytes, door 1 then door 2,
// such as 2 and 3 or 4 and 5; the controller-wide ones here use 36 and 37. The change is made in
// memory only: no save is asked for.
TEST(Decoder, KeypadSettingsUpdateTheControllerRecordWithoutSaving)
{
    struct SettingCase {
        const char *label;
        uint8_t setting;
        // Sent as two bytes, but a setting may keep only the low one: 300 is 0x012C and is stored
        // as 0x2C, which is 44. The door open time keeps both, the high byte at the lower index.
        uint16_t value;
        uint8_t doorNibble;
        int index;
        // Chosen so that the neighbouring bits are seen to survive. High security 1 is stored as 2
        // in bits 6-7, so 0x15 becomes 0x95 with its lower six bits unchanged. Several switches
        // are stored inverted: turning relock on clears its bit, so 0xFF becomes 0xEF.
        uint8_t before;
        uint8_t after;
    };
    const SettingCase cases[] = {
        {"relock off sets bit 4", 0x80, 0, 0x00, 2, 0x00, 0x10},
        {"relock on clears bit 4, door 2", 0x80, 1, 0x02, 3, 0xFF, 0xEF},
        {"egress closed clears bit 3", 0x81, 1, 0x00, 2, 0xFF, 0xF7},
        {"egress level sets trigger bit 0", 0x81, 1, 0x00, 12, 0xFE, 0xFF},
        {"egress edge clears trigger bit 0", 0x81, 2, 0x02, 13, 0xFF, 0xFE},
        {"egress open sets bit 3", 0x81, 2, 0x02, 3, 0x00, 0x08},
        {"ELC open sets bit 5", 0x82, 0, 0x00, 2, 0x00, 0x20},
        {"ELC time keeps the low byte", 0x83, 300, 0x00, 4, 0, 44},
        {"ELC time, door 2", 0x83, 7, 0x02, 5, 0, 7},
        {"door input off sets bit 0", 0x84, 0, 0x00, 2, 0x00, 0x01},
        {"DOTL high byte", 0x85, 0x0102, 0x02, 10, 0, 0x01},
        {"DOTL low byte", 0x85, 0x0102, 0x02, 11, 0, 0x02},
        {"forced open off sets bit 1", 0x86, 0, 0x00, 2, 0x00, 0x02},
        {"lockout on clears bit 2", 0x87, 1, 0x00, 2, 0xFF, 0xFB},
        {"high security 1 stores 2", 0x88, 1, 0x00, 2, 0x15, 0x95},
        {"high security 0 stores 3", 0x88, 0, 0x02, 3, 0x15, 0xD5},
        {"high security time", 0x89, 260, 0x02, 7, 0, 4},
        {"default mode as received", 0x90, 0x0109, 0x00, 37, 0, 0x09},
        {"momentary cancels toggle off", 0x91, 0, 0x00, 36, 0x00, 0x02},
        {"DTA 2 stores 1", 0x98, 2, 0x00, 36, 0xFF, 0x7F},
        {"series 2 compatibility on", 0x99, 1, 0x00, 36, 0xFF, 0xFE},
    };
    for (const SettingCase &c : cases) {
        SCOPED_TRACE(c.label);
        auto site = makeDecoderSite();
        auto &settings = site->Controllers[0].Settings;
        // Written before the comparison state below is taken; the other way round, that state
        // would hold the old value of this byte.
        settings[c.index] = c.before;
        const auto others = settings;
        FakeSiteSync sync;
        EventDecoder decoder(*site, sync);
        // The value is split high byte first, so 0x0102 goes out as 0x01, 0x02.
        const auto raw =
            rawRecord({0x70, c.setting, uint8_t(c.value >> 8), uint8_t(c.value), 0, c.doorNibble});
        EventStruct event;
        ASSERT_TRUE(decoder.DecodeEvent(raw.data(), event));
        EXPECT_EQ(settings[c.index], c.after);
        for (int i = 0; i < SettingsSize; ++i) {
            // Settings 0x81 and 0x85 each write two bytes: the egress switch its type (2 or 3) and
            // its trigger (12 or 13), the door open time its high and low byte (10 and 11 for door
            // 2). Their rows check one byte at a time, so the second would look like a stray write
            // here. For all other settings, no byte but the named one may change.
            if (i != c.index && !(c.setting == 0x81 || c.setting == 0x85)) {
                EXPECT_EQ(settings[i], others[i]) << i;
            }
        }
        EXPECT_TRUE(sync.calls.isEmpty());
    }
}

// A controller is asked for after its event has been decoded, so the event that reveals it still
// shows default names; the next one shows the names received. Controller nibble 5 is index 5,
// shown as "Cont 6".
TEST(Decoder, UnknownControllerShowsDefaultNamesThenTheNamesReceived)
{
    auto site = makeDecoderSite();
    FakeSiteSync sync;
    sync.onFetchController = [&](int slot) {
        // A type other than 0 marks the controller as known. Without this the second event would
        // ask again and the calls would be "J5 J5".
        site->Controllers[slot].Type = 1;
        site->Controllers[slot].Door1Name = QStringLiteral("Loading Bay");
    };
    EventDecoder decoder(*site, sync);
    const auto raw = rawRecord({0xF0, 0x13, 0, 0, 0, 0x50});
    EventStruct first, second;
    ASSERT_TRUE(decoder.DecodeEvent(raw.data(), first));
    EXPECT_EQ(first.DoorText, QStringLiteral("Cont 6 Door 1"));
    ASSERT_TRUE(decoder.DecodeEvent(raw.data(), second));
    EXPECT_EQ(second.DoorText, QStringLiteral("Loading Bay"));
    // A single fetch for two events.
    EXPECT_EQ(sync.joined(), "J5");
}

// A user number can pass from one name to another, so an event must show the name that was valid
// at its own time, not today's. User 12 is Alice from 1000 on, Alicia from 500 to 999 and Al from
// 100 to 400, both ends included. Times in a gap, such as 450, or before the first entry, such as
// 50, give the number instead.
TEST(Decoder, NamesFollowTheHistoryByEventTime)
{
    auto site = makeDecoderSite();
    site->Users[12].NameValidFrom = 1000;
    // An entry holds the user, the name, and the last and the first time it was valid. The entries
    // lie at 3, 7 and 9 with others between them, so the search may not stop at the first one that
    // does not match.
    site->BackupUsers[3] = {12, QStringLiteral("Alicia"), 999, 500};
    site->BackupUsers[7] = {12, QStringLiteral("Al"), 400, 100};
    // Covers time 50 but belongs to user 13. Stamp 50 must give "User #012", which proves that the
    // user number is compared and not only the time.
    site->BackupUsers[9] = {13, QStringLiteral("Not her"), 99, 0};
    FakeSiteSync sync;
    EventDecoder decoder(*site, sync);
    const struct {
        // Some stamps have the top bit set, and the search must ignore it: 0x80000000 with 600
        // still falls in Alicia's range, though as a plain number it lies far beyond 1000.
        uint32_t stamp;
        const char *name;
    } cases[] = {
        {1000, "Alice"},
        {0x80000000u | 1000, "Alice"},
        {999, "Alicia"},
        {500, "Alicia"},
        {0x80000000u | 600, "Alicia"},
        {450, "User #012"},
        {100, "Al"},
        {50, "User #012"},
    };
    for (const auto &c : cases) {
        // Asked directly first, then through a decoded access, so a failure shows whether the
        // search or its use in the event is wrong.
        EXPECT_EQ(decoder.UserNameAt(12, c.stamp).toStdString(), c.name) << c.stamp;
        // The same name reaches the event of an access at that time.
        const auto raw = rawRecord({0x00, 0, 0, 12, 0x49, 0x00}, c.stamp);
        EventStruct event;
        ASSERT_TRUE(decoder.DecodeEvent(raw.data(), event));
        EXPECT_EQ(event.EventText.toStdString(), c.name) << c.stamp;
    }
    // With neither a current name nor a history entry, the number is shown, padded to three
    // digits.
    EXPECT_EQ(decoder.UserNameAt(5, 0), QStringLiteral("User #005"));
    // Bob's name holds even at time 0; none of the history entries set above is his.
    EXPECT_EQ(decoder.UserNameAt(345, 0), QStringLiteral("Bob"));
}

TEST(Decoder, ColourClassOfEveryKind)
{
    // The position is the kind, so the list and the loop's upper bound of 13 must grow together.
    // Class 2 takes kinds 6 to 9 (offline, lockout and the two door alarms), class 3 the denied
    // access and the invalid code (5 and 12), class 5 the programming events (3 and 4).
    const int expected[] = {4, 4, 4, 5, 5, 3, 2, 2, 2, 2, 4, 4, 3, 4};
    for (int kind = 0; kind <= 13; ++kind)
        EXPECT_EQ(colourClassOfKind(uint8_t(kind)), expected[kind]) << kind;
    // The logger's own events have a class to themselves. Kinds 201 and 255 fall back to class 4,
    // as do 0 and 13, so an unexpected kind still gets a colour.
    EXPECT_EQ(colourClassOfKind(200), 6);
    EXPECT_EQ(colourClassOfKind(201), 4);
    EXPECT_EQ(colourClassOfKind(255), 4);
}

TEST(Decoder, FactoryResetOfAControllerNotKnownYetAsksForItTwice)
{
    // The reset asks for the controller's new settings, and a controller of
    // type 0 is asked for once its event is decoded: two 'J' for one event.
    auto site = makeDecoderSite();
    // Guards the premise: if the test site ever gave this controller a type, the second request
    // would vanish for a reason that has nothing to do with the decoder.
    ASSERT_EQ(site->Controllers[4].Type, 0);
    FakeSiteSync sync;
    // The first fetch already sets the type, and yet a second 'J' is expected. So whether the
    // controller is unknown has to be decided before the reset's own fetch, not looked up again
    // after it.
    sync.onFetchController = [&](int slot) { site->Controllers[slot].Type = 1; };
    EventDecoder decoder(*site, sync);
    const auto raw = rawRecord({0x30, 0, 0xFF, 0xFE, 0, 0x40});
    EventStruct event;
    ASSERT_TRUE(decoder.DecodeEvent(raw.data(), event));
    EXPECT_EQ(event.EventText, QStringLiteral("Factory Reset on Controller"));
    EXPECT_EQ(sync.joined(), "J4 J4");
}

TEST(Decoder, AFailedUserFetchLeavesTheSlotAndTheNextEventAsksAgain)
{
    // The real fetch over a logger that does not acknowledge 'A': the access
    // is logged with what the site knows, the slot (history included) stays
    // as it was, and the next access by the same user fetches again.
    auto site = makeDecoderSite();
    // Validity, modes and history are given values of their own, so that a failed fetch that
    // cleared or shifted them would show in the comparisons at the end.
    site->Users[20].NameValidFrom = 5;
    site->Users[20].OutputModes[0] = 0x06;
    site->BackupUsers[0] = {20, QStringLiteral("Carla"), 4, 1};
    const UserStruct before = site->Users[20];
    const auto historyBefore = site->BackupUsers;

    QStringList trace;
    ScriptedChannel channel(trace);
    // Two refusals, one for each of the two accesses below; the script holds no reply that would
    // let a fetch succeed.
    channel.script['A'] = {{false, {}, false}, {false, {}, false}};
    FakeShell shell;
    FakeMessageService messages;
    LoggerUserFetch fetch(channel, shell, messages, *site);
    FakeSiteSync sync;
    // Passes the decoder's request on to the real fetch, which works on the same site object. The
    // decoder thus sees exactly what a failed fetch leaves behind.
    sync.onFetchUser = [&](int slot, bool takeName, bool takeCode) {
        fetch.FetchLoggerUser(slot, takeName, takeCode);
    };
    EventDecoder decoder(*site, sync);

    const auto raw = rawRecord({0x00, 0, 0, 20, 0x49, 0x10}); // Carl, who has no code yet, at Front
    // The same record twice: the first failure must not mark the user as fetched, or the second
    // pass would send no 'A'.
    for (int i = 0; i < 2; ++i) {
        EventStruct event;
        ASSERT_TRUE(decoder.DecodeEvent(raw.data(), event));
        EXPECT_EQ(event.EventText, QStringLiteral("Carl"));
        EXPECT_EQ(event.ActionText, QStringLiteral("Momentary"));
    }
    // One 'A' per access: the failed request is neither repeated within an access nor given up for
    // the next.
    EXPECT_EQ(trace.join(u' '), QStringLiteral("A A"));
    // Compares the whole user record, so fields the test does not set are covered as well.
    EXPECT_EQ(site->Users[20], before);
    EXPECT_EQ(site->BackupUsers, historyBefore);
    // One message for each failed fetch. It is an assertion because the next check reads the first
    // entry and needs it to exist.
    ASSERT_EQ(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown[0].text,
              QStringLiteral("Communication Error with Calvex Event Logger\r\rUsers not received."));
    // Each busy state that was entered must be left again on the failing path too, or the program
    // would go on looking busy after an error.
    EXPECT_EQ(shell.busyDepth, 0);
}

} // namespace
