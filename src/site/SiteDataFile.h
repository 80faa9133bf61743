#pragma once
#include "site/SiteData.h"

#include <QByteArray>
#include <QString>

class QIODevice;

namespace kvr {

// The binary data file (KVR.DAT and its backups): a header byte, the user
// slots, the name history, the controllers and the operators, little-endian,
// with codes and passwords scrambled. No signature, version or checksum.
class SiteDataFile {
public:
    static constexpr int UserRecordSize = 49;
    static constexpr int HistoryRecordSize = 42;
    static constexpr int ControllerRecordSize = 114;
    static constexpr qint64 UsersOffset = 1;
    static constexpr qint64 HistoryOffset = UsersOffset + qint64(UserCount) * UserRecordSize;
    static constexpr qint64 ControllersOffset = HistoryOffset + qint64(BackupUserCount) * HistoryRecordSize;
    static constexpr qint64 OperatorCountOffset =
        ControllersOffset + qint64(ControllerCount) * ControllerRecordSize;
    static constexpr qint64 OperatorsOffset = OperatorCountOffset + 4;

    // Everything but the operators back to the state of a site with no file.
    static void setDefaults(SiteData &site);
    static std::array<uint8_t, SettingsSize> defaultSettings();
    static QString defaultDoorName(int controllerIndex, int door); // "Cont n Door d"
    // The operator a site gets when no operator was read: admin, level 1.
    static Operator defaultOperator();

    // Resets to the defaults, then reads the file; returns true when the
    // whole file was read, false when it could not be opened or ended early.
    // Slots read before a short read keep the file's values. The operator
    // list is replaced only by a whole, non-empty list; *operatorsReplaced
    // tells the caller that pointers into the old list are gone. An empty
    // list afterwards gets the default operator.
    [[nodiscard]] static bool load(SiteData &site, const QString &path, bool *operatorsReplaced = nullptr);
    [[nodiscard]] static bool load(SiteData &site, QIODevice &in, bool *operatorsReplaced = nullptr);

    // The whole file image, header byte 00 first.
    static QByteArray toBytes(const SiteData &site);
    // Writes the image; false when the device took less than all of it.
    [[nodiscard]] static bool save(const SiteData &site, QIODevice &out);
};

} // namespace kvr
