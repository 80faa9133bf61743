/*
 * Turns one raw 10-byte logger record into an EventStruct with its kind and display texts, and
 * corrects the shared SiteData from what the record reveals. DecodeEvent unpacks time, controller
 * and door first, because the helper for each record type reads them back from out, then picks the
 * helper by the high nibble of byte 0. A helper that returns false drops the record. Door modes
 * and settings the record itself carries are written straight into SiteData, while names, codes
 * and whole controller records are fetched through SiteSync. Those fetches can change the very
 * names the texts are built from, so their place in the order matters.
 */
#include "collection/EventDecoder.h"

#include "events/EventKinds.h"
#include "site/CodeText.h"

using namespace Qt::StringLiterals;

namespace kvr {

namespace {

constexpr uint32_t StampMask = 0x7FFFFFFF; // bit 31 is the daylight-saving mark

// These three stand where a user number otherwise would, in bytes 2 and 3, and lie above the range
// of user slots. decodeKeypadCodeChange can therefore test for a user number first and compare
// with these afterwards.
constexpr uint16_t AllCodesDeleted = 0xFFFD;
constexpr uint16_t ControllerFactoryReset = 0xFFFE;
constexpr uint16_t ManagementCodeChange = 0xFFFF;

// High byte first, so 0x01 0x2C gives 300. The time stamp in the same record runs the other way,
// low byte first.
uint16_t word(const uint8_t *raw, int at)
{
    return uint16_t(raw[at] << 8 | raw[at + 1]);
}

void setBit(uint8_t &byte, int bit, bool set)
{
    if (set)
        byte = uint8_t(byte | (1u << bit));
    else
        byte = uint8_t(byte & ~(1u << bit));
}

// Two-bit fields at bits 6-7 hold the inverted choice: 3 - (value mod 4).
void setTopBits(uint8_t &byte, uint16_t value)
{
    // The low six bits hold other flags and are kept. Value 0 gives 3 and sets both top bits
    // (0xC0), value 2 gives 1 (0x40), and value 3 clears them.
    byte = uint8_t((byte & 0x3F) | ((3 - value % 4) << 6));
}

QString enabledText(uint16_t value)
{
    return value != 0 ? u"Enabled"_s : u"Disabled"_s;
}

QString secondsText(uint16_t value)
{
    return QString::number(value) + u" seconds"_s;
}

QString highSecurityText(uint16_t value)
{
    switch (value) {
    case 1:
        return u"Any two user codes"_s;
    case 2:
        return u"User 000 or 001 and any other"_s;
    case 3:
        return u"Sequentially stored user codes"_s;
    default:
        return u"Normal Mode"_s;
    }
}

QString dtaText(uint16_t value)
{
    switch (value) {
    case 1:
        return u"Both doors from either"_s;
    case 2:
        return u"Door 1 from both"_s;
    default:
        return u"Each to its own door"_s;
    }
}

// A two-door series 3 controller reports both doors' default modes in one
// value, door 1 in bits 0-1 and door 2 in bits 2-3 - the layout of
// Settings[37] and of the users' OutputModes bytes.
QString defaultCodeModeText(uint8_t type, uint16_t value)
{
    // Only type 6 packs two doors into the value; for other types it is a plain choice in which 2
    // is Toggle.
    if (type != 6)
        return value == 2 ? u"Toggle"_s : u"Momentary"_s;
    // Value 9 is binary 10 01: the low pair 01 makes door 1 Momentary, the high pair 10 makes door
    // 2 Toggle. Value 5 (01 01) has no case of its own and gets its text from the default.
    switch (value) {
    case 1:
        return u"Door 1 Momentary, Door 2 Disabled"_s;
    case 2:
        return u"Door 1 Toggle, Door 2 Disabled"_s;
    case 4:
        return u"Door 1 Disabled, Door 2 Momentary"_s;
    case 6:
        return u"Door 1 Toggle, Door 2 Momentary"_s;
    case 8:
        return u"Door 1 Disabled, Door 2 Toggle"_s;
    case 9:
        return u"Door 1 Momentary, Door 2 Toggle"_s;
    case 10:
        return u"Door 1 Toggle, Door 2 Toggle"_s;
    default:
        return u"Door 1 Momentary, Door 2 Momentary"_s;
    }
}

} // namespace

// Both references are kept for the decoder's lifetime, so site and sync must outlive it.
EventDecoder::EventDecoder(SiteData &site, SiteSync &sync) : m_site(site), m_sync(sync)
{
}

// Pads to three digits, so user 7 becomes "User #007".
QString EventDecoder::userNumberText(int user)
{
    return u"User #"_s + QChar(u'0' + user / 100 % 10) + QChar(u'0' + user / 10 % 10) +
           QChar(u'0' + user % 10);
}

QString EventDecoder::UserNameAt(int user, uint32_t stamp) const
{
    // A number outside the table must not index Users; it is still given a readable text.
    if (user < 0 || user >= UserCount)
        return userNumberText(user);
    // The daylight-saving mark is stripped from both sides of every comparison below. Left in, bit
    // 31 would make a marked stamp look later than any unmarked one.
    const uint32_t t = stamp & StampMask;
    const UserStruct &current = m_site.Users[user];
    QString name;
    if ((current.NameValidFrom & StampMask) > t) {
        // The event predates the current name: look in the history.
        for (const BackupUserStruct &old : m_site.BackupUsers) {
            // Both ends of the validity span count as inside it, and the first matching entry wins
            // when spans touch or overlap.
            if (old.UserNumber == user && (old.ValidFrom & StampMask) <= t &&
                t <= (old.ValidUntil & StampMask)) {
                name = old.Name;
                break;
            }
        }
    } else {
        name = current.Name;
    }
    // An event older than the current name with no match in the history shows the number, not the
    // present name, which may belong to someone else.
    return name.isEmpty() ? userNumberText(user) : name;
}

bool EventDecoder::doorName(const EventStruct &event, QString &name) const
{
    // The controller number comes from a four-bit field, so it is checked before it indexes the
    // table. On false, name is left as it was.
    if (event.Controller >= ControllerCount)
        return false;
    const ControllerStruct &controller = m_site.Controllers[event.Controller];
    name = event.Door == 1 ? controller.Door2Name : controller.Door1Name;
    return true;
}

// Does no range check of its own: callers must have checked controller against ControllerCount.
QString EventDecoder::bothDoorNames(int controller) const
{
    const ControllerStruct &c = m_site.Controllers[controller];
    return c.Door1Name + u" & "_s + c.Door2Name;
}

// Zero means disabled for both doors. Only this controller's byte is cleared; the users' names,
// codes and modes on other controllers stay. The caller has checked the index.
void EventDecoder::clearOutputModes(int controller)
{
    for (UserStruct &user : m_site.Users)
        user.OutputModes[controller] = 0;
}

bool EventDecoder::DecodeEvent(const uint8_t raw[10], EventStruct &out)
{
    // Starts from a blank event, so texts a helper does not set stay empty and nothing from an
    // earlier use of out shows through.
    out = EventStruct{};
    out.Time = uint32_t(raw[6]) | uint32_t(raw[7]) << 8 | uint32_t(raw[8]) << 16 | uint32_t(raw[9]) << 24;
    // Byte 5 packs both numbers: 0x32 is controller 3, second door (Door 1), and 0x31 is
    // controller 3, first door (Door 0). Both count from zero.
    out.Controller = raw[5] >> 4;
    out.Door = (raw[5] & 0x0F) == 2 ? 1 : 0;

    // A controller we have no record of: ask the logger for its settings
    // once this event is decoded (with whatever names we hold now).
    bool refreshController = out.Controller < ControllerCount && m_site.Controllers[out.Controller].Type == 0;

    bool result = false;
    // Only the high nibble selects the type. The low nibble may be data: part of the second user
    // number in type 1, the first code digit in type 4.
    switch (raw[0] >> 4) {
    case 0x0:
        result = decodeSingleCodeAccess(raw, out);
        break;
    case 0x1:
        result = decodeTwoCodeAccess(raw, out);
        break;
    case 0x2:
        out.Kind = DoorProgrammingKind;
        out.EventText = u"Management Code Used"_s;
        result = doorName(out, out.DoorText);
        break;
    case 0x3:
        // refreshController goes in by reference because a management code change also calls for
        // the controller record to be read again.
        result = decodeKeypadCodeChange(raw, out, refreshController);
        break;
    case 0x4:
        result = decodeInvalidCode(raw, out);
        break;
    case 0x7:
        result = decodeSettingChange(raw, out);
        break;
    case 0xF:
        result = decodeStatus(raw, out);
        break;
    default:
        result = false;
        break;
    }

    // Runs after the helper, and also when the record was dropped: a controller not yet known is
    // worth fetching even if this event could not be read.
    if (refreshController)
        m_sync.fetchLoggerController(out.Controller);
    return result;
}

bool EventDecoder::decodeSingleCodeAccess(const uint8_t *raw, EventStruct &out)
{
    const int user = word(raw, 2);
    out.Kind = AccessKind;
    if (!doorName(out, out.DoorText))
        return false;

    uint8_t learnedMode = 0; // 0 disabled, 1 Momentary, 2 Toggle
    // The action byte also tells how the code is set up for this door, which is compared with the
    // stored mode further down.
    switch (raw[4]) {
    case 0x41:
        out.ActionText = u"Toggle Off (Locked)"_s;
        learnedMode = 2;
        break;
    case 0x42:
        out.ActionText = u"Access Denied"_s;
        out.Kind = AccessDeniedKind;
        learnedMode = 0;
        break;
    case 0x45:
        out.ActionText = u"Toggle On (Unlocked)"_s;
        learnedMode = 2;
        break;
    case 0x49:
        out.ActionText = u"Momentary"_s;
        learnedMode = 1;
        break;
    // Reads the same as 0x41 in the list, but the code that ended the toggle is a Momentary one,
    // so mode 1 is learned, not 2.
    case 0x4B:
        out.ActionText = u"Toggle Off (Locked)"_s;
        learnedMode = 1;
        break;
    default:
        return false;
    }
    // Must come before the slot is taken below. The controller index used there was already
    // checked by doorName.
    if (user >= UserCount)
        return false;

    UserStruct &slot = m_site.Users[user];
    bool changed = false;
    // A leading nibble of 0xF marks a slot with no code stored. The name is asked for only when
    // none is held, so an existing one is not replaced.
    if ((slot.Code[0] >> 4) == 0xF) {
        // A code we do not hold was used: it was programmed at the keypad.
        m_sync.fetchLoggerUser(user, slot.Name.isEmpty(), true);
        changed = true;
    } else if (slot.Name.isEmpty()) {
        m_sync.fetchLoggerUser(user, true, false);
        changed = true;
    } else {
        // Each door has two bits, door 1 in bits 0-1 and door 2 in bits 2-3. With modes 0x01 and
        // Toggle (2) learned on the second door, shift is 2 and the byte becomes 0x09. Comparing
        // first avoids a save for every ordinary access.
        const int shift = out.Door == 1 ? 2 : 0;
        uint8_t &modes = slot.OutputModes[out.Controller];
        if (((modes >> shift) & 0x3) != learnedMode) {
            modes = uint8_t((modes & ~(0x3 << shift)) | (learnedMode << shift));
            changed = true;
        }
    }
    // Looked up after the fetches above, so a name that has just arrived can already appear in
    // this event.
    out.EventText = UserNameAt(user, out.Time);
    if (changed)
        m_sync.saveSiteData();
    return true;
}

bool EventDecoder::decodeTwoCodeAccess(const uint8_t *raw, EventStruct &out)
{
    const int first = word(raw, 2);
    // The second user number has twelve bits: 0x11 0x2C gives 0x12C, user 300. It can reach 4095,
    // hence the range check on both numbers before any text is built.
    const int second = (raw[0] & 0x0F) << 8 | raw[1];
    out.Kind = AccessKind;
    if (first >= UserCount || second >= UserCount)
        return false;
    out.EventText = UserNameAt(first, out.Time) + u" & "_s + UserNameAt(second, out.Time);
    if (!doorName(out, out.DoorText))
        return false;
    switch (raw[4]) {
    case 0x4A:
        out.ActionText = u"Momentary (High Security Mode)"_s;
        return true;
    case 0x4E:
        out.ActionText = u"Access Denied"_s;
        out.Kind = AccessDeniedKind;
        return true;
    default:
        return false;
    }
}

bool EventDecoder::decodeKeypadCodeChange(const uint8_t *raw, EventStruct &out, bool &refreshController)
{
    const int c = out.Controller;
    if (c >= ControllerCount)
        return false;
    // The door text is copied from this record before any fetch below, so a factory reset is
    // logged under the door names held until then.
    const ControllerStruct &controller = m_site.Controllers[c];
    out.DoorText = controller.isTwoDoor() ? bothDoorNames(c) : controller.Door1Name;
    out.Kind = ControllerProgrammingKind;

    const uint16_t number = word(raw, 2);
    // Below UserCount the word is a slot number and byte 1 says what was done to it; otherwise it
    // is one of the special values handled further down.
    if (number < UserCount) {
        out.EventText = userNumberText(number);
        switch (raw[1]) {
        case 0:
            out.ActionText = u"Code Deleted"_s;
            break;
        case 1:
            out.ActionText = u"Code Added"_s;
            break;
        case 2:
            out.ActionText = u"Output(s) Mode Changed"_s;
            break;
        default:
            return false;
        }
        // The record says only that the slot changed, not its new contents, so addition, deletion
        // and mode change alike read the slot back. An unknown action has returned before this,
        // without a fetch or save.
        m_sync.fetchLoggerUser(number, true, true);
        m_sync.saveSiteData();
        return true;
    }
    switch (number) {
    case AllCodesDeleted:
        out.EventText = u"All User Codes Deleted"_s;
        clearOutputModes(c);
        return true;
    case ControllerFactoryReset:
        out.EventText = u"Factory Reset on Controller"_s;
        m_sync.fetchLoggerController(c);
        clearOutputModes(c);
        return true;
    case ManagementCodeChange:
        out.EventText = u"Management Code"_s;
        if (raw[1] == 0)
            out.ActionText = u"Deleted"_s;
        else if (raw[1] == 1)
            out.ActionText = u"Added"_s;
        else
            return false;
        // Set only once the action is known to be valid; DecodeEvent does the fetch after this
        // returns.
        refreshController = true;
        return true;
    default:
        return false;
    }
}

bool EventDecoder::decodeInvalidCode(const uint8_t *raw, EventStruct &out)
{
    out.Kind = InvalidCodeKind;
    if (!doorName(out, out.DoorText))
        return false;
    // Nine digits: the low nibble of byte 0, then both nibbles of bytes 1..4;
    // shifted into the stored code form with a filler as the tenth nibble.
    CodeBytes code;
    // Bytes 0x41 0x23 0x45 0x67 0x89 carry the digits 123456789 and become 0x12 0x34 0x56 0x78,
    // with 0x9F added below. The upper nibble of byte 0 is the record type and must be masked off.
    for (int i = 0; i < 4; ++i)
        code[i] = uint8_t((raw[i] & 0x0F) << 4 | raw[i + 1] >> 4);
    code[4] = uint8_t((raw[4] & 0x0F) << 4 | 0x0F);
    out.EventText = u"Invalid Code: "_s + CodeToText(code);
    out.ActionText = u"Access Denied"_s;
    return true;
}

bool EventDecoder::decodeSettingChange(const uint8_t *raw, EventStruct &out)
{
    const int c = out.Controller;
    if (c >= ControllerCount)
        return false;
    ControllerStruct &controller = m_site.Controllers[c];
    // A reference into the site data: each write below changes the stored settings at once.
    auto &s = controller.Settings;
    // Door 0 or 1 serves as an offset, since the per-door settings lie in pairs, such as bytes 2
    // and 3 for the flags.
    const int d = out.Door;
    const uint16_t value = word(raw, 2);
    const uint8_t setting = raw[1];

    out.Kind = DoorProgrammingKind;
    out.DoorText = controller.Door1Name;
    // Settings up to 0x89 belong to one door; those above apply to the whole controller, so both
    // doors are named and the kind changes.
    if (setting > 0x89) {
        if (controller.isTwoDoor())
            out.DoorText = bothDoorNames(c);
        out.Kind = ControllerProgrammingKind;
    } else if (d == 1) {
        out.DoorText = controller.Door2Name;
    }

    // The settings bytes hold flags inverted: a set bit disables the
    // feature or marks a normally open contact.
    switch (setting) {
    case 0x80:
        out.EventText = u"Automatic Relock"_s;
        out.ActionText = enabledText(value);
        // Byte 2 + d is shared by seven settings: door input in bit 0, forced open in 1, lockout
        // in 2, egress contact in 3, relock in 4, ELC relay in 5 and high security in 6-7. Each
        // case must change its own bits only.
        setBit(s[2 + d], 4, value == 0);
        break;
    case 0x81:
        out.EventText = u"Egress Switch type set to"_s;
        // Bit 0 is the contact, bit 1 the trigger (edge on series 3); the
        // text follows the contact bit so it matches what is stored.
        out.ActionText = (value & 1) == 0 ? u"Normally Open"_s : u"Normally Closed"_s;
        // A value of 2 sets bit 3 here, normally open, and clears bit 0 of byte 12 + d below.
        setBit(s[2 + d], 3, (value & 1) == 0);
        setBit(s[12 + d], 0, (value & 2) == 0);
        break;
    case 0x82:
        out.EventText = u"ELC Relay type set to"_s;
        out.ActionText = value == 0 ? u"Normally Open"_s : u"Normally Closed"_s;
        setBit(s[2 + d], 5, value == 0);
        break;
    case 0x83:
        out.EventText = u"ELC Relay time set to"_s;
        out.ActionText = secondsText(value);
        s[4 + d] = uint8_t(value & 0xFF);
        break;
    case 0x84:
        out.EventText = u"Door Input"_s;
        out.ActionText = enabledText(value);
        setBit(s[2 + d], 0, value == 0);
        break;
    case 0x85:
        out.EventText = u"DOTL time set to"_s;
        out.ActionText = secondsText(value);
        // This time takes two bytes per door, high byte first: bytes 8 and 9 for door 0, 10 and 11
        // for door 1. 300 seconds is stored as 1 and 44.
        s[8 + 2 * d] = uint8_t(value >> 8);
        s[9 + 2 * d] = uint8_t(value & 0xFF);
        break;
    case 0x86:
        out.EventText = u"Door Forced Open detection"_s;
        out.ActionText = enabledText(value);
        setBit(s[2 + d], 1, value == 0);
        break;
    case 0x87:
        out.EventText = u"One Minute Lockout"_s;
        out.ActionText = enabledText(value);
        setBit(s[2 + d], 2, value == 0);
        break;
    case 0x88:
        out.EventText = u"High Security Mode set"_s;
        out.ActionText = highSecurityText(value);
        setTopBits(s[2 + d], value);
        break;
    case 0x89:
        out.EventText = u"High Security Mode Time set to"_s;
        out.ActionText = secondsText(value);
        s[6 + d] = uint8_t(value & 0xFF);
        break;
    case 0x90:
        out.EventText = u"Default Code mode set to"_s;
        out.ActionText = defaultCodeModeText(controller.Type, value);
        // Stored as it came, without the inversion used for the flags, in the layout
        // defaultCodeModeText reads.
        s[37] = uint8_t(value & 0xFF);
        break;
    case 0x91:
        out.EventText = u"Momentary Codes cancel Toggle"_s;
        out.ActionText = enabledText(value);
        setBit(s[36], 1, value == 0);
        break;
    case 0x98:
        out.EventText = u"DTA Input to door control set"_s;
        out.ActionText = dtaText(value);
        // Byte 36 also holds the series 2 flag in bit 0 and the cancel-toggle flag in bit 1, which
        // setTopBits leaves alone.
        setTopBits(s[36], value);
        break;
    case 0x99:
        out.EventText = u"Series 2 Compatibility"_s;
        out.ActionText = enabledText(value);
        setBit(s[36], 0, value == 0);
        break;
    default:
        return false;
    }
    return true;
}

bool EventDecoder::decodeStatus(const uint8_t *raw, EventStruct &out)
{
    const uint8_t status = raw[1];
    // The logger's own events carry no controller.
    if (status >= 0xFB) {
        out.Kind = LoggerEventKind;
        switch (status) {
        case 0xFB:
            out.EventText = u"KVR1 factory reset"_s;
            break;
        case 0xFC:
            out.EventText = u"KVR1 Event Users Cleared"_s;
            break;
        case 0xFD:
            out.EventText = u"KVR1 Event Buffer Cleared"_s;
            break;
        case 0xFE:
            out.EventText = u"Time & Date set on KVR1"_s;
            break;
        // Only 0xFF can get here, as the branch admits nothing below 0xFB.
        default:
            out.EventText = u"KVR1 Power Up"_s;
            break;
        }
        return true;
    }

    // Checked only now because the logger's own events above have no meaningful controller number
    // and must not be dropped for it.
    const int c = out.Controller;
    if (c >= ControllerCount)
        return false;
    const ControllerStruct &controller = m_site.Controllers[c];
    // Controllers count from zero in the records and from one on screen.
    const QString controllerText = u"Controller "_s + QString::number(c + 1);
    const QString allDoors = controller.isTwoDoor() ? bothDoorNames(c) : controller.Door1Name;
    // Cases that concern one door break out and get its name at the end; those for the whole
    // controller set their own door text and return.
    switch (status) {
    case 0x10:
        out.Kind = EgressActivatedKind;
        out.EventText = u"Egress"_s;
        out.ActionText = u"Activated"_s;
        break;
    case 0x11:
        out.Kind = EgressReleasedKind;
        out.EventText = u"Egress"_s;
        out.ActionText = u"Released"_s;
        break;
    case 0x12:
        out.Kind = LockoutKind;
        out.EventText = u"1 Minute Lockout"_s;
        break;
    case 0x13:
        out.Kind = DoorOpenTooLongKind;
        out.EventText = u"Door Open Too Long Alarm"_s;
        break;
    case 0x14:
        out.Kind = DoorForcedOpenKind;
        out.EventText = u"Door Forced Open Alarm"_s;
        break;
    case 0x80:
        out.Kind = ControllerOfflineKind;
        out.EventText = controllerText;
        out.ActionText = u"Offline"_s;
        out.DoorText = allDoors;
        return true;
    case 0x81:
        out.Kind = ControllerUpKind;
        out.EventText = controllerText;
        out.ActionText = u"Online"_s;
        out.DoorText = allDoors;
        return true;
    case 0xE1:
    case 0xE2:
        out.Kind = ControllerUpKind;
        // The series number is sent counting from zero, so a byte of 2 reads "Series 3". The door
        // text follows the status code, not the stored type, which may not be known yet at power
        // up.
        out.EventText = controllerText + (status == 0xE1 ? u": QDC1 Series "_s : u": QDC2 Series "_s) +
                        QString::number(raw[2] + 1);
        out.ActionText = u"Power Up"_s;
        out.DoorText = status == 0xE1 ? controller.Door1Name : bothDoorNames(c);
        return true;
    default:
        return false;
    }
    return doorName(out, out.DoorText);
}

} // namespace kvr
