/*
 * Keeps the users and controllers of a site as raw fixed-size records in two byte arrays, and
 * reads or changes single fields in place at fixed offsets. Whole-record and single-field access
 * share the same bytes, so a change through one shows in the other at once. Codes known just to a
 * controller wait in a separate list until they are uploaded into the user records. The sample
 * site is built with the same setters, controllers before users, so that new user codes can be
 * checked against the management codes already stored.
 */
#include "SimSite.h"

#include "KeypadCode.h"
#include "LoggerClock.h"
#include "SimRandom.h"

#include <QtEndian>

using namespace Qt::StringLiterals;

namespace kvr::sim {

namespace {

// A user record starts with five bytes for the code and 32 for the name, then has eight mode
// bytes, one per controller, and a four-byte stamp that ends before byte 49.
constexpr int CodeAt = 0, NameAt = 5, ModesAt = 37, StampAt = 45;
constexpr int NameSize = 32;

// Clears the whole field first, so a shorter name leaves no tail of the old one. A name of 32
// bytes or more is cut to fill the field and then has no terminating NUL.
void putName(char *field, QByteArrayView name)
{
    std::fill(field, field + NameSize, '\0');
    std::copy_n(name.data(), qMin<qsizetype>(name.size(), NameSize), field);
}

// Stops at the first NUL or at the end of the field, so a name that fills all 32 bytes reads back
// whole.
QByteArray takeName(const char *field)
{
    const char *end = std::find(field, field + NameSize, '\0');
    return QByteArray(field, end - field);
}

} // namespace

SimSite::SimSite()
    : m_users(UserSlots * UserRecordSize, '\0'), m_controllers(ControllerSlots * ControllerRecordSize, '\0')
{
    // userHasCode takes any first byte except 0xFF for a code, so records left zero-filled would
    // seem to have one.
    for (int u = 0; u < UserSlots; ++u)
        setUserCode(u, KeypadCode::none());
    for (int c = 0; c < ControllerSlots; ++c) {
        const QByteArray n = QByteArrayLiteral("Cont ") + QByteArray::number(c + 1);
        const QByteArray door1 = n + QByteArrayLiteral(" Door 1"), door2 = n + QByteArrayLiteral(" Door 2");
        // Type 0 gives the slot no doors and a user limit of 0, yet it still gets default names
        // such as "Cont 1 Door 1".
        setControllerRecord(c, controllerRecordFor(0, KeypadCode::none(), door1, door2, defaultSettings()));
    }
}

// Bytes that neither the table nor the two later assignments touch stay 0xFF. Index 37 is written,
// so SettingsSize must be at least 38.
QByteArray SimSite::defaultSettings()
{
    QByteArray s(SettingsSize, char(0xFF));
    const quint8 head[] = {0x00, 0x00, 0xED, 0xED, 0x0A, 0x0A, 0x3C,
                           0x3C, 0x00, 0x3C, 0x00, 0x3C, 0x01, 0x01};
    for (int i = 0; i < int(sizeof head); ++i)
        s[i] = char(head[i]);
    s[36] = char(0xC3);
    s[37] = char(0x05);
    return s;
}

// The code and the settings are copied at full length, so their views must hold at least
// KeypadCode::Size and SettingsSize bytes. The door names may be shorter or empty, as putName pads
// them.
QByteArray SimSite::controllerRecordFor(int type, QByteArrayView managementCode, QByteArrayView door1,
                                        QByteArrayView door2, QByteArrayView settings)
{
    QByteArray r(ControllerRecordSize, '\0');
    r[0] = char(typeByte(type));
    r[1] = 0;
    std::copy_n(managementCode.data(), KeypadCode::Size, r.data() + 2);
    putName(r.data() + 7, door1);
    putName(r.data() + 39, door2);
    std::copy_n(settings.data(), SettingsSize, r.data() + SettingsOffset);
    return r;
}

// The high nibble (0 or 1) tells one door from two and the low nibble (0 to 2) is the series less
// one. 0x12 gives 1 + 2 * 2 + 1 = 6. A nibble out of range gives type 0.
int SimSite::typeFromByte(quint8 b)
{
    if (b / 16 > 1 || b % 16 > 2)
        return 0;
    return b / 16 + (b % 16) * 2 + 1;
}

// The inverse of typeFromByte: type 6 gives (5 % 2) * 16 + 5 / 2 = 0x12. Other types become 0xF0,
// whose high nibble of 15 reads back as type 0.
quint8 SimSite::typeByte(int type)
{
    if (type < 1 || type > 6)
        return 0xF0;
    return quint8(((type - 1) % 2) * 16 + (type - 1) / 2);
}

QByteArray SimSite::userRecord(int slot) const
{
    return m_users.mid(slot * UserRecordSize, UserRecordSize);
}

// Replaces every field of the slot, code and name included; the view must hold at least
// UserRecordSize bytes.
void SimSite::setUserRecord(int slot, QByteArrayView record)
{
    std::copy_n(record.data(), UserRecordSize, user(slot));
}

QByteArray SimSite::controllerRecord(int slot) const
{
    return m_controllers.mid(slot * ControllerRecordSize, ControllerRecordSize);
}

void SimSite::setControllerRecord(int slot, QByteArrayView record)
{
    std::copy_n(record.data(), ControllerRecordSize, ctrl(slot));
}

QByteArray SimSite::userCode(int u) const
{
    return QByteArray(user(u) + CodeAt, KeypadCode::Size);
}

bool SimSite::userHasCode(int u) const
{
    return quint8(user(u)[CodeAt]) != 0xFF;
}

void SimSite::setUserCode(int u, QByteArrayView code)
{
    std::copy_n(code.data(), KeypadCode::Size, user(u) + CodeAt);
}

QByteArray SimSite::userName(int u) const
{
    return takeName(user(u) + NameAt);
}

void SimSite::setUserName(int u, QByteArrayView name)
{
    putName(user(u) + NameAt, name);
}

quint8 SimSite::outputModes(int u, int c) const
{
    return quint8(user(u)[ModesAt + c]);
}

void SimSite::setOutputModes(int u, int c, quint8 modes)
{
    user(u)[ModesAt + c] = char(modes);
}

// Each door has two bits, door 0 the lowest. Modes 0x09 (binary 1001) give mode 1 for door 0 and
// mode 2 for door 1.
int SimSite::outputMode(int u, int c, int door) const
{
    return (outputModes(u, c) >> (door * 2)) & 0x03;
}

// Clears the two bits of this door before setting them, so the other doors keep theirs. Setting
// door 1 of 0x09 to mode 1 leaves 0x01 after clearing and gives 0x05.
void SimSite::setOutputMode(int u, int c, int door, int mode)
{
    const int shift = door * 2;
    setOutputModes(u, c, quint8((outputModes(u, c) & ~(0x03 << shift)) | ((mode & 0x03) << shift)));
}

// The stamp is stored little-endian at an odd offset; the Qt helper handles both the byte order
// and the unaligned address.
quint32 SimSite::nameValidFrom(int u) const
{
    return qFromLittleEndian<quint32>(user(u) + StampAt);
}

void SimSite::setNameValidFrom(int u, quint32 stamp)
{
    qToLittleEndian<quint32>(stamp, user(u) + StampAt);
}

// Looks through user codes and management codes alike. The empty code is ruled out first, or it
// would match the slots that have none.
bool SimSite::codeInUse(QByteArrayView code) const
{
    if (KeypadCode::isNone(code))
        return false;
    for (int u = 0; u < UserSlots; ++u)
        if (QByteArrayView(user(u) + CodeAt, KeypadCode::Size) == code)
            return true;
    for (int c = 0; c < ControllerSlots; ++c)
        if (QByteArrayView(ctrl(c) + 2, KeypadCode::Size) == code)
            return true;
    return false;
}

int SimSite::controllerType(int c) const
{
    return typeFromByte(quint8(ctrl(c)[0]));
}

// Even types have two doors and odd ones a single door; type 0 has none.
int SimSite::doorCount(int c) const
{
    const int t = controllerType(c);
    return t == 0 ? 0 : (t % 2 == 0 ? 2 : 1);
}

// Types 1 and 2 give series 1, 3 and 4 give 2, 5 and 6 give 3. Type 0 gives (0 + 1) / 2 = 0 by
// integer division.
int SimSite::series(int c) const
{
    return (controllerType(c) + 1) / 2;
}

int SimSite::userLimit(int c) const
{
    switch (controllerType(c)) {
    case 0:
        return 0;
    case 5:
        return 600;
    case 6:
        return 800;
    default:
        return 400;
    }
}

QByteArray SimSite::managementCode(int c) const
{
    return QByteArray(ctrl(c) + 2, KeypadCode::Size);
}

void SimSite::setManagementCode(int c, QByteArrayView code)
{
    std::copy_n(code.data(), KeypadCode::Size, ctrl(c) + 2);
}

QByteArray SimSite::doorName(int c, int door) const
{
    return takeName(ctrl(c) + (door == 0 ? 7 : 39));
}

quint8 SimSite::setting(int c, int i) const
{
    return quint8(ctrl(c)[SettingsOffset + i]);
}

void SimSite::setSetting(int c, int i, quint8 v)
{
    ctrl(c)[SettingsOffset + i] = char(v);
}

// Overwrites the settings alone; type, management code and door names stay as they are.
void SimSite::resetSettings(int c)
{
    const QByteArray s = defaultSettings();
    std::copy_n(s.constData(), SettingsSize, ctrl(c) + SettingsOffset);
}

SimSite SimSite::demo()
{
    SimSite site;
    struct Ctrl {
        int slot, type;
        const char *code, *door1, *door2;
    };
    // Slots not listed, such as 4, keep the type 0 from the constructor. The odd types have one
    // door, so their second name is empty.
    const Ctrl ctrls[] = {
        {0, 6, "9071", "Front Entrance", "Reception"}, {1, 3, "55123", "Warehouse", ""},
        {2, 2, "4488", "Stair A", "Stair B"},          {3, 5, "7302", "Server Room", ""},
        {5, 1, "1359", "Car Park Gate", ""},           {6, 4, "86420", "Lab 1", "Lab 2"},
    };
    // setControllerRecord replaces the whole record, so the changes to single settings have to
    // come after this loop.
    for (const Ctrl &k : ctrls) {
        QByteArray s = defaultSettings();
        if (k.type <= 4) { // series 1 and 2 keep no egress trigger or series-3 options
            s[12] = s[13] = s[36] = char(0xFF);
        }
        // Door contacts wired, forced-open and lockout alarms on.
        s[2] = s[3] = char(0xE8);
        site.setControllerRecord(
            k.slot, controllerRecordFor(k.type, KeypadCode::fromText(QString::fromLatin1(k.code)), k.door1,
                                        k.door2, s));
    }
    // Front entrance: momentary codes cancel a toggled-open door.
    site.setSetting(0, 36, 0xC1);
    // Server room needs any two user codes; stair B holds the door open for two minutes.
    site.setSetting(3, 2, quint8((0xE8 & 0x3F) | (2 << 6)));
    // The default at index 11 is 0x3C, which is 60, so this doubles it.
    site.setSetting(2, 11, 120);

    // The position in the table is the user slot. A null entry leaves its slot without a code,
    // while an empty string still gets one.
    static const char *const names[] = {
        "Alice Moreau",
        "Ben Okafor",
        "Carla Jansen",
        "David Lindqvist",
        "Elena Petrova",
        "Farid Haddad",
        "Grace O'Neill",
        nullptr,
        "Hiro Tanaka",
        "Ines Duarte",
        "Jonas Weber",
        "Katarzyna Nowak",
        "Liam Gallagher",
        "Maya Patel",
        "Noah Fischer",
        "Olivia Brooks",
        "Pavel Dvorak",
        "Quentin Roux",
        "Rosa Martinez",
        nullptr,
        "Samuel Adeyemi",
        "Tessa van Dijk",
        "Umar Siddiqui",
        "Valerie Chen",
        "Walter Berg",
        "Xenia Popescu",
        nullptr,
        "Yusuf Demir",
        "Zo\xeb Brennan",
        "Cleaner Night",
        "Contractor 1",
        "Contractor 2",
        "Security Desk",
        "Fire Warden",
        nullptr,
        "",
        "",
    };
    struct Extra {
        int slot;
        const char *name;
    };
    // Slots count from 0, so 402 and 415 lie beyond the 400 users of types 1 to 4, and 610 also
    // beyond the 600 of type 5.
    const Extra extras[] = {{402, "Delivery Bay"}, {415, "Archive Staff"}, {610, "Facilities Manager"}};

    SimRandom rng(0x5EEDC0DEull); // the site is the same whatever --seed says
    // Draws a code of four to six digits with no leading zero, and draws again while a user or
    // controller already has it. Codes, dates and modes share one random stream, so an added or
    // removed draw changes what comes after it.
    const auto newCode = [&] {
        for (;;) {
            QString text = QString::number(rng.between(1, 9));
            const int len = rng.between(4, 6);
            while (text.size() < len)
                text += QString::number(rng.below(10));
            const QByteArray code = KeypadCode::fromText(text);
            if (!site.codeInUse(code))
                return code;
        }
    };
    const auto addUser = [&](int u, const char *name) {
        site.setUserName(u, QByteArray(name));
        site.setUserCode(u, newCode());
        // Days stop at 28 so that the date exists in every month. A user without a name gets stamp
        // 0.
        site.setNameValidFrom(u, strlen(name)
                                     ? LoggerClock::secondsOf(rng.between(2019, 2023), rng.between(1, 12),
                                                              rng.between(1, 28), 9, 0, 0)
                                     : 0);
        for (int c = 0; c < ControllerSlots; ++c) {
            if (!site.serves(c, u))
                continue;
            for (int d = 0; d < site.doorCount(c); ++d) {
                // Of the ten values, 0 gives mode 0, 1 and 2 give mode 2, and 3 to 9 give mode 1.
                // In the server room 0 to 5 give mode 0, which leaves mode 1 for 6 to 9.
                const int r = rng.below(10);
                int mode = r == 0 ? 0 : (r <= 2 ? 2 : 1);
                if (c == 3 && r < 6) // the server room is for a few only
                    mode = 0;
                site.setOutputMode(u, c, d, mode);
            }
        }
    };
    for (int u = 0; u < int(std::size(names)); ++u)
        if (names[u])
            addUser(u, names[u]); // the two "" are codes added at a keypad: no name yet
    for (const Extra &e : extras)
        addUser(e.slot, e.name);
    // Codes only the controllers know until someone uploads them: two at the
    // warehouse, one at the front entrance (door 1 momentary, door 2 toggle).
    site.addHeldCode(1, 40, newCode(), 0x01);
    site.addHeldCode(1, 41, newCode(), 0x01);
    site.addHeldCode(0, 42, newCode(), 0x09);
    return site;
}

// A controller holds at most one code per user: an earlier entry for the same user is dropped
// before the new one is added at the end.
void SimSite::addHeldCode(int c, int user, QByteArrayView code, quint8 modes)
{
    QList<HeldCode> &held = m_held[c];
    held.erase(std::remove_if(held.begin(), held.end(), [user](const HeldCode &h) { return h.user == user; }),
               held.end());
    held.append(HeldCode{user, code.toByteArray(), modes});
}

// Takes the list out and leaves it empty, so a second call returns 0. Each entry overwrites the
// user's code and the modes for this controller; the name, the stamp and the modes for other
// controllers stay.
int SimSite::uploadHeldCodes(int c)
{
    const QList<HeldCode> held = std::exchange(m_held[c], {});
    for (const HeldCode &h : held) {
        setUserCode(h.user, h.code);
        setOutputModes(h.user, c, h.modes);
    }
    return int(held.size());
}

} // namespace kvr::sim
