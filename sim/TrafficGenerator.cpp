/*
 * Makes the event records of a simulated door access site, either drawn by weight as everyday
 * traffic or built on request, and turns records back into readable text. Both routes end in
 * build(), which picks a controller, user and door, changes the site to match the event and
 * returns the record, or an empty array if the event cannot happen. In everyday traffic build()
 * also queues follow-ups, such as an egress release, which the caller has to collect through
 * takeDue(), because next() does not look at the queue. Offline flags, door toggles and wrong code
 * counts carry over from one event to the next, so the order of calls shapes the later records.
 */
#include "TrafficGenerator.h"

#include "EventBuffer.h"
#include "KeypadCode.h"
#include "LoggerClock.h"
#include "SimSite.h"

#include <QtEndian>

using namespace Qt::StringLiterals;

namespace kvr::sim {

namespace {

// One row per event kind, used both for the weighted draw in next() and for translating names. A
// weight of 0 keeps a kind out of the draw while leaving it available by name and as a follow-up.
struct KindInfo {
    EventKind kind;
    const char16_t *name;
    int weight; // share of the everyday mix (per mille)
};

// Accesses dominate a working day; alarms and keypad programming are rarer,
// wiping or resetting a controller rarest of all.
const KindInfo kinds[] = {
    {EventKind::Access, u"access", 470},
    {EventKind::TwoCodeAccess, u"access2", 45},
    {EventKind::ManagementCodeUsed, u"mgmt-used", 25},
    {EventKind::CodeDeleted, u"code-deleted", 10},
    {EventKind::CodeAdded, u"code-added", 12},
    {EventKind::ModeChanged, u"mode-changed", 22},
    {EventKind::CodesWiped, u"codes-wiped", 1},
    {EventKind::ControllerReset, u"ctrl-reset", 1},
    {EventKind::ManagementCodeDeleted, u"mgmt-deleted", 2},
    {EventKind::ManagementCodeAdded, u"mgmt-added", 4},
    {EventKind::InvalidCode, u"invalid", 80},
    {EventKind::SettingChanged, u"setting", 55},
    {EventKind::EgressActivated, u"egress", 110},
    {EventKind::EgressReleased, u"egress-release", 0}, // follows an egress
    {EventKind::Lockout, u"lockout", 12},
    {EventKind::DoorOpenTooLong, u"dotl", 30},
    {EventKind::DoorForced, u"forced", 20},
    {EventKind::ControllerOffline, u"offline", 8},
    {EventKind::ControllerOnline, u"online", 0}, // follows an offline
    {EventKind::ControllerPowerUp, u"powerup", 8},
    {EventKind::LoggerFactoryReset, u"kvr-reset", 1},
    {EventKind::LoggerUsersCleared, u"kvr-users-cleared", 1},
    {EventKind::LoggerBufferCleared, u"kvr-buffer-cleared", 1},
    {EventKind::LoggerTimeSet, u"kvr-time-set", 3},
    {EventKind::LoggerPowerUp, u"kvr-powerup", 4},
};

// These stand in the user number field of a group 3 record. They lie far above the last user slot,
// 799, so they cannot be mistaken for a user, but describe() has to test for them before it prints
// the field as one.
constexpr int CodesWipedNumber = 0xFFFD, ControllerResetNumber = 0xFFFE, ManagementNumber = 0xFFFF;

// Lays out the first six bytes and leaves the rest zero. The value goes high byte first, so user
// 300 (0x012C) becomes 01 2C. Byte 5 holds the zero-based controller in its high nibble and 1 or 2
// for the door in its low one: controller 2, door 1 gives 0x22. A negative controller leaves byte
// 5 zero.
QByteArray record(int b0, int b1, int value, int b4, int controller, int door)
{
    QByteArray r(EventBuffer::RecordSize, '\0');
    r[0] = char(b0);
    r[1] = char(b1);
    r[2] = char(value >> 8);
    r[3] = char(value);
    r[4] = char(b4);
    r[5] = controller < 0 ? char(0) : char((controller << 4) | (door == 1 ? 2 : 1));
    return r;
}

// Events of the logger itself belong to no controller, hence the -1 that keeps byte 5 zero.
QByteArray loggerRecord(int b1)
{
    return record(0xF0, b1, 0, 0, -1, 0);
}

// Codes from 0x90 up act on the controller as a whole: applySetting() stores them in bytes 36 and
// 37 without a door offset, and the event is reported with door 0.
bool isSeriesThreeSetting(int sub)
{
    return sub >= 0x90;
}

} // namespace

// Two random streams come from the one seed, so an event injected through make() uses up no
// numbers of the everyday stream. The site and the door states are still common to both, so an
// injected event can influence what later traffic looks like.
TrafficGenerator::TrafficGenerator(SimSite &site, quint64 seed)
    : m_site(site), m_traffic(seed), m_injected(seed ^ 0x9E3779B97F4A7C15ull)
{
}

// Matches without regard to case and gives nullopt for a name that is not in the table.
std::optional<EventKind> TrafficGenerator::kindFromName(QStringView name)
{
    for (const KindInfo &k : kinds)
        if (name.compare(QStringView(k.name), Qt::CaseInsensitive) == 0)
            return k.kind;
    return std::nullopt;
}

// Gives an empty string for a kind without a table row.
QString TrafficGenerator::nameOf(EventKind kind)
{
    for (const KindInfo &k : kinds)
        if (k.kind == kind)
            return QString::fromUtf16(k.name);
    return {};
}

QStringList TrafficGenerator::names()
{
    QStringList list;
    for (const KindInfo &k : kinds)
        list << QString::fromUtf16(k.name);
    return list;
}

// Draws a kind by weight and builds it, drawing again when the site cannot show it. atMs does not
// go into the record here; it is the base time for the follow-ups that build() queues.
QByteArray TrafficGenerator::next(qint64 atMs)
{
    // The sum is taken from the table, so a row can be added or reweighted without keeping to a
    // fixed total. With the present sum of 925, access at 470 comes up in about half the draws.
    int total = 0;
    for (const KindInfo &k : kinds)
        total += k.weight;
    // A kind the site cannot show right now (no door with that alarm on, all
    // controllers offline...) gives way to another draw.
    for (int attempt = 0; attempt < 12; ++attempt) {
        // Walks down the table, taking off each weight it passes. A pick of 500 is not below 470,
        // so 30 remains, which is below 45 and selects the two-code access.
        int pick = m_traffic.below(total);
        EventKind kind = EventKind::Access;
        for (const KindInfo &k : kinds) {
            if (pick < k.weight) {
                kind = k.kind;
                break;
            }
            pick -= k.weight;
        }
        EventRequest request;
        request.kind = kind;
        const QByteArray r = build(request, atMs, m_traffic, true, nullptr);
        if (!r.isEmpty())
            return r;
    }
    // After twelve failed draws a logger power-up is returned, since it needs no controller or
    // user. The caller therefore gets a record even from a site with nothing configured.
    return loggerRecord(0xFF);
}

// Passing false for everyday lets offline controllers and doors with their alarm switched off take
// part, and queues no follow-ups. The site is still changed as the event demands. On failure the
// result is empty and the reason is put in error, if given.
QByteArray TrafficGenerator::make(const EventRequest &request, qint64 atMs, QString *error)
{
    return build(request, atMs, m_injected, false, error);
}

// Keeps the queue sorted by due time, which takeDue() and nextFollowUpMs() rely on when they look
// only at the first entry. upper_bound places an equal time after those already waiting, so ties
// come out in the order they were scheduled.
void TrafficGenerator::schedule(qint64 dueMs, const EventRequest &request)
{
    auto it = std::upper_bound(m_pending.begin(), m_pending.end(), dueMs,
                               [](qint64 t, const Pending &p) { return t < p.dueMs; });
    m_pending.insert(it, Pending{dueMs, request});
}

// Builds follow-ups only when they fall due, so they reflect the site as it is by then; those that
// can no longer be built are dropped.
QList<TrafficGenerator::FollowUp> TrafficGenerator::takeDue(qint64 atMs)
{
    QList<FollowUp> due;
    while (!m_pending.isEmpty() && m_pending.first().dueMs <= atMs) {
        // The entry leaves the queue before build() runs, because build() may insert new ones. It
        // is given the due time, not atMs, so chains keep their spacing: a power-up due at 10000
        // for an offline controller queues its online event for 11000, and a call with atMs 12000
        // returns both.
        const Pending p = m_pending.takeFirst();
        const QByteArray r = build(p.request, p.dueMs, m_traffic, true, nullptr);
        if (!r.isEmpty())
            due.append(FollowUp{p.dueMs, r});
    }
    return due;
}

// Gives -1 when nothing is waiting.
qint64 TrafficGenerator::nextFollowUpMs() const
{
    return m_pending.isEmpty() ? -1 : m_pending.first().dueMs;
}

// A requested controller is checked only for range and for being configured; neither usable nor
// the offline flag is consulted, so a caller that depends on usable must test it again. Without a
// request, one is drawn from the controllers that pass, with offline ones left out of everyday
// traffic. Returns -1 if there is none.
int TrafficGenerator::pickController(const EventRequest &r, SimRandom &rng, bool everyday,
                                     const std::function<bool(int)> &usable) const
{
    if (r.controller >= 0)
        return r.controller < SimSite::ControllerSlots && m_site.configured(r.controller) ? r.controller : -1;
    QList<int> candidates;
    for (int c = 0; c < SimSite::ControllerSlots; ++c)
        if (m_site.configured(c) && (!everyday || !m_offline[c]) && usable(c))
            candidates << c;
    return candidates.isEmpty() ? -1 : candidates[rng.below(int(candidates.size()))];
}

// Unlike pickController(), this holds a requested user to the usable test as well, and gives -1 if
// it fails.
int TrafficGenerator::pickUser(const EventRequest &r, SimRandom &rng,
                               const std::function<bool(int)> &usable) const
{
    if (r.user >= 0)
        return r.user < SimSite::UserSlots && usable(r.user) ? r.user : -1;
    QList<int> candidates;
    for (int u = 0; u < SimSite::UserSlots; ++u)
        if (usable(u))
            candidates << u;
    return candidates.isEmpty() ? -1 : candidates[rng.below(int(candidates.size()))];
}

// Draws codes until one matches no user or management code, so that a code identifies a single
// holder. The first digit is drawn from 1 up, so no code starts with 0.
QByteArray TrafficGenerator::newCode(SimRandom &rng, int minLen, int maxLen) const
{
    for (;;) {
        QString text = QString::number(rng.between(1, 9));
        const int len = rng.between(minLen, maxLen);
        while (text.size() < len)
            text += QString::number(rng.below(10));
        const QByteArray code = KeypadCode::fromText(text);
        if (!m_site.codeInUse(code))
            return code;
    }
}

// Picks a plausible value for a setting drawn at random. The ranges must fit what applySetting()
// stores: one byte for 0x83 and 0x89, two bytes for 0x85, two bits for 0x88 and 0x98.
int TrafficGenerator::randomSettingValue(int c, int sub, SimRandom &rng) const
{
    switch (sub) {
    case 0x81:
        return m_site.series(c) == 3 ? rng.below(4) : rng.below(2);
    case 0x83:
        return rng.chance(0.9) ? rng.between(3, 30) : rng.between(31, 255);
    case 0x85: {
        static const int dotl[] = {0, 30, 45, 60, 90, 120, 180, 300, 600};
        return dotl[rng.below(int(std::size(dotl)))];
    }
    case 0x88:
        return rng.chance(0.5) ? 0 : rng.between(1, 3);
    case 0x89:
        return rng.between(10, 120);
    // This value becomes the door modes of codes added later at the keypad, two bits for each
    // door, so 9 (binary 1001) combines modes 1 and 2.
    case 0x90:
        if (m_site.controllerType(c) == 6) {
            static const int modes[] = {5, 10, 9, 1, 6, 2, 4, 8};
            return modes[rng.below(int(std::size(modes)))];
        }
        return rng.between(1, 2);
    case 0x98:
        return rng.below(3);
    default:
        return rng.below(2);
    }
}

// The controller's record changes exactly as the keypad left it, so the
// program's copy, kept up to date from these events, stays equal to ours.
void TrafficGenerator::applySetting(int c, int d, int sub, int value)
{
    // On/off settings are stored inverted: a value of 0 sets the bit and 1 clears it. That is why
    // the tests in build() take a cleared bit to mean switched on.
    const auto setBit = [&](int byte, int bit, bool on) {
        const quint8 v = m_site.setting(c, byte);
        m_site.setSetting(c, byte, on ? quint8(v | (1 << bit)) : quint8(v & ~(1 << bit)));
    };
    // Replaces bits 6 and 7 and keeps the lower six, which hold other settings of the same byte.
    const auto setTop = [&](int byte, int twoBits) {
        m_site.setSetting(c, byte, quint8((m_site.setting(c, byte) & 0x3F) | ((twoBits & 3) << 6)));
    };
    switch (sub) {
    case 0x80:
        setBit(2 + d, 4, value == 0);
        break;
    // The two bits of this value live in different bytes. A value of 2 sets bit 3 of byte 2 + d
    // and clears bit 0 of byte 12 + d.
    case 0x81:
        setBit(2 + d, 3, (value & 1) == 0);
        setBit(12 + d, 0, (value & 2) == 0);
        break;
    case 0x82:
        setBit(2 + d, 5, value == 0);
        break;
    case 0x83:
        m_site.setSetting(c, 4 + d, quint8(value));
        break;
    case 0x84:
        setBit(2 + d, 0, value == 0);
        break;
    // A two-byte value, high byte first, with a pair of bytes per door. 300 (0x012C) on door 1
    // writes 01 to byte 10 and 2C to byte 11.
    case 0x85:
        m_site.setSetting(c, 8 + 2 * d, quint8(value >> 8));
        m_site.setSetting(c, 9 + 2 * d, quint8(value));
        break;
    case 0x86:
        setBit(2 + d, 1, value == 0);
        break;
    case 0x87:
        setBit(2 + d, 2, value == 0);
        break;
    // Stored as 3 minus the value, so 0 becomes 3. The two-code access case relies on this when it
    // treats anything but 3 as a high security mode.
    case 0x88:
        setTop(2 + d, 3 - (value % 4));
        break;
    case 0x89:
        m_site.setSetting(c, 6 + d, quint8(value));
        break;
    // Read again when a code is added at a series 3 keypad.
    case 0x90:
        m_site.setSetting(c, 37, quint8(value));
        break;
    case 0x91:
        setBit(36, 1, value == 0);
        break;
    case 0x98:
        setTop(36, 3 - (value % 4));
        break;
    case 0x99:
        setBit(36, 0, value == 0);
        break;
    default:
        break;
    }
}

// Each case chooses its controller, user and door first and changes the site only after the last
// check that can fail, so an empty result leaves the site as it was. Keep that order when adding a
// case, since next() simply tries another kind after a failure. Negative controller, user, door,
// sub or value fields in the request mean "choose one".
QByteArray TrafficGenerator::build(const EventRequest &r, qint64 atMs, SimRandom &rng, bool everyday,
                                   QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    // Controllers count from 0 in the code and from 1 in messages.
    const auto noController = [&] {
        return fail(r.controller >= 0 ? u"controller %1 is not configured"_s.arg(r.controller + 1)
                                      : u"no configured controller can make this event"_s);
    };
    const auto any = [](int) { return true; };
    // A requested door is clamped to the last one the controller has, so door 1 on a one-door
    // controller becomes door 0.
    const auto doorOf = [&](int c) {
        if (r.door >= 0)
            return qMin(r.door, m_site.doorCount(c) - 1);
        return rng.below(m_site.doorCount(c));
    };
    // Door alarms need the door contact and the alarm itself switched on.
    const auto doorFlagOn = [&](int c, int d, int bit) {
        // Bit 0 of the door's option byte is the contact and the given bit is the alarm; both
        // count as on when clear.
        const quint8 options = m_site.setting(c, 2 + d);
        return (options & 0x01) == 0 && (options & (1 << bit)) == 0;
    };
    const auto anyDoor = [&](int c, const std::function<bool(int)> &ok) {
        for (int d = 0; d < m_site.doorCount(c); ++d)
            if (ok(d))
                return true;
        return false;
    };

    switch (r.kind) {
    case EventKind::Access: {
        // The user is chosen first and the controller then has to serve that user. This test
        // ignores offline flags, so an everyday draw may find a user but no controller, and next()
        // draws again.
        const int u = pickUser(r, rng, [&](int x) {
            if (!m_site.userHasCode(x))
                return false;
            for (int c = 0; c < SimSite::ControllerSlots; ++c)
                if (m_site.serves(c, x) && (r.controller < 0 || r.controller == c))
                    return true;
            return false;
        });
        if (u < 0)
            return fail(u"no user with a code served by that controller"_s);
        const int c = pickController(r, rng, everyday, [&](int x) { return m_site.serves(x, u); });
        if (c < 0 || !m_site.serves(c, u))
            return noController();
        const int d = doorOf(c);
        int action = 0x42; // disabled at this door
        switch (m_site.outputMode(u, c, d)) {
        // On a series 3 controller with bit 1 of byte 36 clear, a mode 1 code at a door that is
        // toggled on gives 0x4B and ends the toggle. In other cases mode 1 gives 0x49 and leaves
        // the toggle alone.
        case 1: {
            const bool cancels = m_site.series(c) == 3 && (m_site.setting(c, 36) & 0x02) == 0;
            action = cancels && m_toggledOn[c][d] ? 0x4B : 0x49;
            if (action == 0x4B)
                m_toggledOn[c][d] = false;
            break;
        }
        // Mode 2 flips the door: 0x45 when it was off, 0x41 when it was on. The state belongs to
        // the door, not the user, so one user can undo what another switched on.
        case 2:
            action = m_toggledOn[c][d] ? 0x41 : 0x45;
            m_toggledOn[c][d] = !m_toggledOn[c][d];
            break;
        default:
            break;
        }
        return record(0x00, 0x00, u, action, c, d);
    }
    case EventKind::TwoCodeAccess: {
        // Two-code doors are the ones in a high security mode, if any.
        const auto hsDoor = [&](int c, int d) { return (m_site.setting(c, 2 + d) >> 6) != 3; };
        int c = pickController(r, rng, everyday,
                               [&](int x) { return anyDoor(x, [&](int d) { return hsDoor(x, d); }); });
        // With no high security door to be found, any configured controller will do.
        if (c < 0)
            c = pickController(r, rng, everyday, any);
        if (c < 0)
            return noController();
        // Moves to the other door only when the caller asked for no particular one and the drawn
        // door is not in a high security mode but its neighbour is.
        int d = doorOf(c);
        if (r.door < 0 && !hsDoor(c, d) && m_site.doorCount(c) == 2 && hsDoor(c, 1 - d))
            d = 1 - d;
        const auto served = [&](int x) { return m_site.userHasCode(x) && m_site.serves(c, x); };
        const int u1 = pickUser(r, rng, served);
        // The request may name the first user only. Clearing the field makes pickUser() draw the
        // second, and the test against u1 keeps the two apart.
        EventRequest second = r;
        second.user = -1;
        const int u2 = pickUser(second, rng, [&](int x) { return x != u1 && served(x); });
        if (u1 < 0 || u2 < 0)
            return fail(u"two users with codes are needed at that controller"_s);
        // Both users need a nonzero mode at this door for 0x4A; if either has none, the action is
        // 0x4E.
        const bool open = m_site.outputMode(u1, c, d) != 0 && m_site.outputMode(u2, c, d) != 0;
        // The second user takes twelve bits, the low nibble of byte 0 and all of byte 1, while the
        // first goes in the value field. A second user of 300 (0x12C) gives 0x11 and 0x2C.
        return record(0x10 | (u2 >> 8), u2 & 0xFF, u1, open ? 0x4A : 0x4E, c, d);
    }
    case EventKind::ManagementCodeUsed: {
        const int c = pickController(r, rng, everyday,
                                     [&](int x) { return !KeypadCode::isNone(m_site.managementCode(x)); });
        if (c < 0)
            return noController();
        return record(0x20, 0, 0, 0, c, doorOf(c));
    }
    case EventKind::CodeDeleted:
    case EventKind::CodeAdded:
    case EventKind::ModeChanged: {
        const bool adding = r.kind == EventKind::CodeAdded;
        // Adding needs a slot without a code, deleting and changing need one with a code; the
        // comparison with adding covers both.
        const auto userOk = [&](int c, int x) {
            return m_site.serves(c, x) && m_site.userHasCode(x) != adding;
        };
        // A drawn controller has at least one suitable user, so the user search below can fail
        // only when the request names a controller or a user.
        const int c = pickController(r, rng, everyday, [&](int x) {
            for (int u = 0; u < m_site.userLimit(x); ++u)
                if (userOk(x, u))
                    return true;
            return false;
        });
        if (c < 0)
            return noController();
        int u = -1;
        // In seven of ten unrequested mode changes, a user without any mode at this controller is
        // tried first. If there is none, the general search that follows takes over.
        if (r.kind == EventKind::ModeChanged && r.user < 0 && rng.chance(0.7)) // put back what a wipe took
            u = pickUser(r, rng, [&](int x) { return userOk(c, x) && m_site.outputModes(x, c) == 0; });
        if (u < 0)
            u = pickUser(r, rng, [&](int x) { return userOk(c, x); });
        if (u < 0)
            return fail(adding ? u"no free user slot at that controller"_s
                               : u"no user with a code at that controller"_s);
        // Byte 1 of the record, as describe() reads it: 0 deleted, 1 added, 2 mode changed.
        int sub = 2;
        if (r.kind == EventKind::CodeDeleted) {
            sub = 0;
            // The user table holds one code per user for the whole site, so deleting it at one
            // keypad also clears the user's modes at the other controllers.
            m_site.setUserCode(u, KeypadCode::none());
            for (int x = 0; x < SimSite::ControllerSlots; ++x)
                m_site.setOutputModes(u, x, 0);
        } else if (adding) {
            sub = 1;
            m_site.setUserCode(u, newCode(rng, 4, 6));
            for (int x = 0; x < SimSite::ControllerSlots; ++x)
                m_site.setOutputModes(u, x, 0);
            // A code added at the keypad takes the controller's default mode.
            const quint8 defaults = m_site.series(c) == 3 ? m_site.setting(c, 37) : 0x05;
            m_site.setOutputModes(u, c, quint8(defaults & (m_site.doorCount(c) == 2 ? 0x0F : 0x03)));
        } else {
            const int d = doorOf(c);
            const int now = m_site.outputMode(u, c, d);
            // The new mode differs from the old: from 0 it goes to 1 or 2, otherwise it drops to 0
            // in 15 percent of cases or swaps 1 and 2 through 3 - now.
            const int mode = now == 0 ? rng.between(1, 2) : (rng.chance(0.15) ? 0 : 3 - now);
            m_site.setOutputMode(u, c, d, mode);
        }
        return record(0x30, sub, u, 0, c, 0);
    }
    case EventKind::CodesWiped:
    case EventKind::ControllerReset: {
        const int c = pickController(r, rng, everyday, any);
        if (c < 0)
            return noController();
        // Takes away the users' modes at this controller but keeps their codes in the table, as
        // other controllers may still use them. Later mode changes bring the modes back bit by
        // bit.
        for (int u = 0; u < SimSite::UserSlots; ++u)
            m_site.setOutputModes(u, c, 0);
        m_toggledOn[c][0] = m_toggledOn[c][1] = false;
        if (r.kind == EventKind::ControllerReset) {
            m_site.resetSettings(c);
            m_site.setManagementCode(c, KeypadCode::none());
            // The installer who reset it gives it a management code again soon.
            if (everyday)
                schedule(atMs + rng.between(60000, 300000), EventRequest{EventKind::ManagementCodeAdded, c});
        }
        return record(0x30, 0, r.kind == EventKind::CodesWiped ? CodesWipedNumber : ControllerResetNumber, 0,
                      c, 0);
    }
    case EventKind::ManagementCodeDeleted:
    case EventKind::ManagementCodeAdded: {
        const bool adding = r.kind == EventKind::ManagementCodeAdded;
        const int c = pickController(
            r, rng, everyday, [&](int x) { return adding || !KeypadCode::isNone(m_site.managementCode(x)); });
        if (c < 0)
            return noController();
        // Adding replaces a management code that is already there.
        m_site.setManagementCode(c, adding ? newCode(rng, 4, 6) : KeypadCode::none());
        if (!adding && everyday) // deleted to be replaced: the new one follows
            schedule(atMs + rng.between(30000, 300000), EventRequest{EventKind::ManagementCodeAdded, c});
        return record(0x30, adding ? 1 : 0, ManagementNumber, 0, c, 0);
    }
    case EventKind::InvalidCode: {
        const int c = pickController(r, rng, everyday, any);
        if (c < 0)
            return noController();
        const int d = doorOf(c);
        QByteArray code;
        do
            code = KeypadCode::fromText(QString::number(rng.between(100, 999999)));
        while (m_site.codeInUse(code));
        // Nine nibbles: low nibble of byte 0, then bytes 1 to 4.
        int nib[10];
        // Splits the five code bytes into nibbles, high one first.
        for (int i = 0; i < 10; ++i)
            nib[i] = (quint8(code[i / 2]) >> (i % 2 ? 0 : 4)) & 0x0F;
        // The tenth nibble does not fit in the record. Nibbles 1 2 3 4 5 6 F F F come out as bytes
        // 41 23 45 6F FF.
        QByteArray rec =
            record(0x40 | nib[0], (nib[1] << 4) | nib[2],
                   (nib[3] << 12) | (nib[4] << 8) | (nib[5] << 4) | nib[6], (nib[7] << 4) | nib[8], c, d);
        // The count rises only in everyday traffic and while the lockout flag, bit 2, is clear,
        // because the increment stands last in the condition. The third wrong code at a door
        // starts the count again from zero and queues a lockout shortly after.
        if (everyday && (m_site.setting(c, 2 + d) & 0x04) == 0 && ++m_wrongCodes[c][d] >= 3) {
            m_wrongCodes[c][d] = 0;
            schedule(atMs + rng.between(300, 1500), EventRequest{EventKind::Lockout, c, d});
        }
        return rec;
    }
    case EventKind::SettingChanged: {
        const int c = pickController(r, rng, everyday, any);
        if (c < 0)
            return noController();
        int sub = r.sub;
        if (sub < 0) {
            QList<int> subs{0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89};
            // The drawn choice offers these four on series 3 controllers only; a request may name
            // them for any controller.
            if (m_site.series(c) == 3)
                subs << 0x90 << 0x91 << 0x98 << 0x99;
            sub = subs[rng.below(int(subs.size()))];
        }
        if (!((sub >= 0x80 && sub <= 0x89) || sub == 0x90 || sub == 0x91 || sub == 0x98 || sub == 0x99))
            return fail(u"setting code must be 0x80..0x89, 0x90, 0x91, 0x98 or 0x99"_s);
        const int d = isSeriesThreeSetting(sub) ? 0 : doorOf(c);
        // A requested value is cut to the sixteen bits that the record can carry.
        const int value = r.value >= 0 ? (r.value & 0xFFFF) : randomSettingValue(c, sub, rng);
        applySetting(c, d, sub, value);
        return record(0x70, sub, value, 0, c, d);
    }
    case EventKind::EgressActivated:
    case EventKind::EgressReleased:
    case EventKind::Lockout:
    case EventKind::DoorOpenTooLong:
    case EventKind::DoorForced: {
        // b1 is the status byte of the record, bit the option flag that has to be on. A bit of -1
        // means that no flag is needed, as for the egress events.
        int b1 = 0x10, bit = -1;
        switch (r.kind) {
        case EventKind::EgressReleased:
            b1 = 0x11;
            break;
        case EventKind::Lockout:
            b1 = 0x12, bit = 2;
            break;
        case EventKind::DoorOpenTooLong:
            b1 = 0x13, bit = 0;
            break;
        case EventKind::DoorForced:
            b1 = 0x14, bit = 1;
            break;
        default:
            break;
        }
        const auto doorOk = [&](int c, int d) {
            if (!everyday || bit < 0)
                return true;
            // This alarm also needs a nonzero time in its two bytes; a time of 0 means that it
            // does not occur.
            if (r.kind == EventKind::DoorOpenTooLong)
                return doorFlagOn(c, d, 0) &&
                       (m_site.setting(c, 8 + 2 * d) | m_site.setting(c, 9 + 2 * d)) != 0;
            return doorFlagOn(c, d, bit);
        };
        const int c = pickController(r, rng, everyday,
                                     [&](int x) { return anyDoor(x, [&](int d) { return doorOk(x, d); }); });
        if (c < 0)
            return noController();
        int d = doorOf(c);
        // A drawn controller has at least one door that passes, so if this one fails it must be
        // the other.
        if (!doorOk(c, d))
            d = 1 - d;
        if (r.kind == EventKind::EgressActivated && everyday)
            schedule(atMs + rng.between(3000, 10000), EventRequest{EventKind::EgressReleased, c, d});
        // Three in ten forced doors stay open until the alarm time runs out. The stored time is in
        // seconds, so 300 queues the alarm 300000 ms later; times of 0 or above 600 queue nothing.
        if (r.kind == EventKind::DoorForced && everyday && rng.chance(0.3)) {
            const int dotl = m_site.setting(c, 8 + 2 * d) << 8 | m_site.setting(c, 9 + 2 * d);
            if (dotl > 0 && dotl <= 600)
                schedule(atMs + dotl * 1000, EventRequest{EventKind::DoorOpenTooLong, c, d});
        }
        return record(0xF0, b1, 0, 0, c, d);
    }
    case EventKind::ControllerOffline:
    case EventKind::ControllerOnline:
    case EventKind::ControllerPowerUp: {
        const bool online = r.kind == EventKind::ControllerOnline;
        int c = -1;
        // Prefers a controller that is really offline. everyday is passed as false here because
        // true would leave out the very controllers being looked for.
        if (online && r.controller < 0) {
            EventRequest any8 = r;
            c = pickController(any8, rng, false, [&](int x) { return m_offline[x]; });
        }
        // Only an everyday offline event must avoid controllers that are already offline; a
        // power-up may come from one.
        if (c < 0)
            c = pickController(r, rng, everyday && r.kind == EventKind::ControllerOffline, any);
        if (c < 0)
            return noController();
        if (r.kind == EventKind::ControllerPowerUp) {
            const bool twoDoors = m_site.doorCount(c) == 2;
            // The power-up does not clear the offline flag itself; that is left to the online
            // event one second later.
            if (m_offline[c] && everyday)
                schedule(atMs + 1000, EventRequest{EventKind::ControllerOnline, c});
            // Byte 1 tells the number of doors and byte 2 the series less one, so a series 3
            // controller sends 2.
            return record(0xF0, twoDoors ? 0xE2 : 0xE1, (m_site.series(c) - 1) << 8, 0, c, 0);
        }
        m_offline[c] = !online;
        if (!online && everyday) {
            // Both ways back online end at the same moment. With back at 50000, the power-up comes
            // at 49000 and queues the online event for 50000.
            const qint64 back = atMs + rng.between(20000, 180000);
            if (rng.chance(0.5)) // it lost power and comes back with a power-up
                schedule(back - 1000, EventRequest{EventKind::ControllerPowerUp, c});
            else
                schedule(back, EventRequest{EventKind::ControllerOnline, c});
        }
        return record(0xF0, online ? 0x81 : 0x80, 0, 0, c, 0);
    }
    // The logger's own events need no controller, cannot fail and leave the site as it is.
    case EventKind::LoggerFactoryReset:
        return loggerRecord(0xFB);
    case EventKind::LoggerUsersCleared:
        return loggerRecord(0xFC);
    case EventKind::LoggerBufferCleared:
        return loggerRecord(0xFD);
    case EventKind::LoggerTimeSet:
        return loggerRecord(0xFE);
    case EventKind::LoggerPowerUp:
        return loggerRecord(0xFF);
    }
    return fail(u"unknown event"_s);
}

// Reads back the layout that record() and build() write, so a change to one has to be made in the
// other. A record that is too short is turned away before its bytes are read.
QString TrafficGenerator::describe(QByteArrayView rec)
{
    if (rec.size() < EventBuffer::RecordSize)
        return u"(short record)"_s;
    const auto b = [&](int i) { return int(quint8(rec[i])); };
    const int group = b(0) >> 4;
    const int value = b(2) << 8 | b(3);
    // Only a low nibble of 2 is shown as door 2; other values, including the zero of logger
    // events, read as door 1.
    const QString where = u"c%1 d%2"_s.arg((b(5) >> 4) + 1).arg((b(5) & 0x0F) == 2 ? 2 : 1);
    const QString when = LoggerClock::stampText(EventBuffer::stampOf(rec));
    QString what;
    switch (group) {
    case 0x0:
        what = u"access user %1 action %2 %3"_s.arg(value, 3, 10, QChar(u'0'))
                   .arg(b(4), 2, 16, QChar(u'0'))
                   .arg(where);
        break;
    case 0x1:
        what = u"two-code access users %1 & %2 action %3 %4"_s.arg(value)
                   .arg((b(0) & 0x0F) << 8 | b(1))
                   .arg(b(4), 2, 16, QChar(u'0'))
                   .arg(where);
        break;
    case 0x2:
        what = u"management code used "_s + where;
        break;
    case 0x3:
        if (value == CodesWipedNumber)
            what = u"all user codes deleted "_s;
        else if (value == ControllerResetNumber)
            what = u"controller factory reset "_s;
        else if (value == ManagementNumber)
            what = b(1) ? u"management code added "_s : u"management code deleted "_s;
        else
            what = u"keypad user %1 %2 "_s.arg(value, 3, 10, QChar(u'0'))
                       .arg(b(1) == 0   ? u"code deleted"_s
                            : b(1) == 1 ? u"code added"_s
                                        : u"mode changed"_s);
        what += where;
        break;
    case 0x4: {
        // Shifts the nine nibbles back into place and fills the missing tenth with F. Bytes 41 23
        // 45 6F FF become the code 12 34 56 FF FF.
        QByteArray code(KeypadCode::Size, '\0');
        code[0] = char((b(0) & 0x0F) << 4 | (b(1) >> 4));
        code[1] = char((b(1) & 0x0F) << 4 | (b(2) >> 4));
        code[2] = char((b(2) & 0x0F) << 4 | (b(3) >> 4));
        code[3] = char((b(3) & 0x0F) << 4 | (b(4) >> 4));
        code[4] = char((b(4) & 0x0F) << 4 | 0x0F);
        what = u"invalid code %1 %2"_s.arg(KeypadCode::toText(code), where);
        break;
    }
    case 0x7:
        what = u"setting %1 = %2 %3"_s.arg(b(1), 2, 16, QChar(u'0')).arg(value).arg(where);
        break;
    case 0xF:
        switch (b(1)) {
        case 0x10:
            what = u"egress activated "_s + where;
            break;
        case 0x11:
            what = u"egress released "_s + where;
            break;
        case 0x12:
            what = u"1 minute lockout "_s + where;
            break;
        case 0x13:
            what = u"door open too long "_s + where;
            break;
        case 0x14:
            what = u"door forced open "_s + where;
            break;
        case 0x80:
            what = u"controller offline "_s + where;
            break;
        case 0x81:
            what = u"controller online "_s + where;
            break;
        // The low digit of the status byte is the door count, so 0xE2 prints as QDC2.
        case 0xE1:
        case 0xE2:
            what = u"QDC%1 series %2 power up %3"_s.arg(b(1) - 0xE0).arg(b(2) + 1).arg(where);
            break;
        case 0xFB:
            what = u"KVR1 factory reset"_s;
            break;
        case 0xFC:
            what = u"KVR1 event users cleared"_s;
            break;
        case 0xFD:
            what = u"KVR1 event buffer cleared"_s;
            break;
        case 0xFE:
            what = u"KVR1 time and date set"_s;
            break;
        case 0xFF:
            what = u"KVR1 power up"_s;
            break;
        default:
            what = u"status %1"_s.arg(b(1), 2, 16, QChar(u'0'));
        }
        break;
    default:
        what = u"group %1"_s.arg(group, 1, 16);
    }
    return when + u"  "_s + what;
}

} // namespace kvr::sim
