#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

namespace kvr::sim {

// The logger's copy of the site: 800 user slots and 8 controller slots, kept
// in their wire forms (49-byte user records, 114-byte controller records) so
// that what the program sends comes back byte for byte.
class SimSite {
public:
    static constexpr int UserSlots = 800;
    static constexpr int UserRecordSize = 49;
    static constexpr int ControllerSlots = 8;
    static constexpr int ControllerRecordSize = 114;
    static constexpr int SettingsOffset = 71;
    static constexpr int SettingsSize = 43;

    // A factory-fresh logger: no users, every controller slot unconfigured.
    SimSite();
    // The demonstration site: a few dozen users and six controllers of mixed types.
    static SimSite demo();

    QByteArray userRecord(int slot) const;
    void setUserRecord(int slot, QByteArrayView record);
    QByteArray controllerRecord(int slot) const;
    void setControllerRecord(int slot, QByteArrayView record);
    QByteArray allUsers() const { return m_users; }
    QByteArray allControllers() const { return m_controllers; }

    // Users
    QByteArray userCode(int u) const;
    bool userHasCode(int u) const;
    void setUserCode(int u, QByteArrayView code);
    QByteArray userName(int u) const; // 8-bit bytes up to the first zero
    void setUserName(int u, QByteArrayView name);
    int outputMode(int u, int c, int door) const;
    void setOutputMode(int u, int c, int door, int mode);
    quint8 outputModes(int u, int c) const;
    void setOutputModes(int u, int c, quint8 modes);
    quint32 nameValidFrom(int u) const;
    void setNameValidFrom(int u, quint32 stamp);
    // True when a user or a management code equals this 5-byte code.
    bool codeInUse(QByteArrayView code) const;

    // Controllers
    int controllerType(int c) const; // 0 none, 1..6 (decoded from the type byte)
    bool configured(int c) const { return controllerType(c) != 0; }
    int doorCount(int c) const;
    int series(int c) const;
    int userLimit(int c) const; // users 0..limit-1 are served by this controller
    bool serves(int c, int u) const { return configured(c) && u < userLimit(c); }
    QByteArray managementCode(int c) const;
    void setManagementCode(int c, QByteArrayView code);
    QByteArray doorName(int c, int door) const;
    quint8 setting(int c, int i) const;
    void setSetting(int c, int i, quint8 v);
    void resetSettings(int c);

    // Codes a controller holds that the logger's user table has not got
    // (programmed before the logger was fitted, or while its bus was down).
    // Uploading ('q') brings them into the table; reprogramming ('r') makes
    // the controller hold the table again.
    struct HeldCode {
        int user = 0;
        QByteArray code;
        quint8 modes = 0; // the user's door modes for this controller
    };
    void addHeldCode(int c, int user, QByteArrayView code, quint8 modes);
    QList<HeldCode> heldCodes(int c) const { return m_held[c]; }
    // Copies the controller's held codes into the user table; returns how many.
    int uploadHeldCodes(int c);
    void clearHeldCodes(int c) { m_held[c].clear(); }

    static int typeFromByte(quint8 b);
    static quint8 typeByte(int type);
    static QByteArray defaultSettings();
    static QByteArray controllerRecordFor(int type, QByteArrayView managementCode, QByteArrayView door1,
                                          QByteArrayView door2, QByteArrayView settings);

private:
    char *user(int u) { return m_users.data() + u * UserRecordSize; }
    const char *user(int u) const { return m_users.constData() + u * UserRecordSize; }
    char *ctrl(int c) { return m_controllers.data() + c * ControllerRecordSize; }
    const char *ctrl(int c) const { return m_controllers.constData() + c * ControllerRecordSize; }

    QByteArray m_users;
    QByteArray m_controllers;
    std::array<QList<HeldCode>, ControllerSlots> m_held;
};

} // namespace kvr::sim
