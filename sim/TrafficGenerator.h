#pragma once
#include "SimRandom.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace kvr::sim {

class SimSite;

// Every kind of raw event the logger records. The names are those of the
// control channel ("inject NAME").
enum class EventKind {
    Access,                // group 0, action from the user's mode at that door
    TwoCodeAccess,         // group 1
    ManagementCodeUsed,    // group 2
    CodeDeleted,           // group 3, byte 1 = 0
    CodeAdded,             // group 3, byte 1 = 1
    ModeChanged,           // group 3, byte 1 = 2
    CodesWiped,            // group 3, number FFFD
    ControllerReset,       // group 3, number FFFE
    ManagementCodeDeleted, // group 3, number FFFF, byte 1 = 0
    ManagementCodeAdded,   // group 3, number FFFF, byte 1 = 1
    InvalidCode,           // group 4
    SettingChanged,        // group 7
    EgressActivated,       // group F 10
    EgressReleased,        // F 11
    Lockout,               // F 12
    DoorOpenTooLong,       // F 13
    DoorForced,            // F 14
    ControllerOffline,     // F 80
    ControllerOnline,      // F 81
    ControllerPowerUp,     // F E1 / E2
    LoggerFactoryReset,    // F FB
    LoggerUsersCleared,    // F FC
    LoggerBufferCleared,   // F FD
    LoggerTimeSet,         // F FE
    LoggerPowerUp,         // F FF
};

// What to make; -1 fields are chosen at random.
struct EventRequest {
    EventKind kind = EventKind::Access;
    int controller = -1; // 0..7
    int door = -1;       // 0..1
    int user = -1;       // 0..799
    int sub = -1;        // setting code of group 7 (0x80..0x99)
    int value = -1;      // setting value of group 7
};

// Makes believable raw events for the site and keeps the site in step with
// them: keypad programming changes the logger's user records, keypad setting
// changes its controller records, a controller that went offline comes back.
// Records leave here with their time stamp bytes 0; the logger stamps them.
class TrafficGenerator {
public:
    TrafficGenerator(SimSite &site, quint64 seed);

    // One event of the everyday mix.
    QByteArray next(qint64 atMs);
    // A chosen event (control channel); draws from its own random stream so
    // that injections leave the seeded traffic as it was. Empty on failure.
    QByteArray make(const EventRequest &request, qint64 atMs, QString *error);

    struct FollowUp {
        qint64 dueMs;
        QByteArray record;
    };
    // Events that follow earlier ones (egress released, controller back
    // online, lockout after wrong codes), due by atMs, oldest first.
    QList<FollowUp> takeDue(qint64 atMs);
    qint64 nextFollowUpMs() const; // -1: none pending

    bool isOffline(int c) const { return m_offline[c]; }

    static std::optional<EventKind> kindFromName(QStringView name);
    static QString nameOf(EventKind kind);
    static QStringList names();
    // One line for dumps: what the record says.
    static QString describe(QByteArrayView record);

private:
    struct Pending {
        qint64 dueMs;
        EventRequest request;
    };
    QByteArray build(const EventRequest &request, qint64 atMs, SimRandom &rng, bool everyday, QString *error);
    void schedule(qint64 dueMs, const EventRequest &request);
    int pickController(const EventRequest &r, SimRandom &rng, bool everyday,
                       const std::function<bool(int)> &usable) const;
    int pickUser(const EventRequest &r, SimRandom &rng, const std::function<bool(int)> &usable) const;
    QByteArray newCode(SimRandom &rng, int minLen, int maxLen) const;
    int randomSettingValue(int c, int sub, SimRandom &rng) const;
    void applySetting(int c, int door, int sub, int value);

    SimSite &m_site;
    SimRandom m_traffic;
    SimRandom m_injected;
    QList<Pending> m_pending;
    bool m_offline[8] = {};
    bool m_toggledOn[8][2] = {};
    int m_wrongCodes[8][2] = {};
};

} // namespace kvr::sim
