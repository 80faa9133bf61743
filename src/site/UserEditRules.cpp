/*
 * Works out what the user editor shows for a slot and what a finished edit records and sends.
 * choiceFor unpacks a mode byte into two doors and modeByte packs them again, two bits each.
 * applyNameChange adds to the site's history but only returns the new stamp; it does not store it
 * in the slot.
 */
#include "site/UserEditRules.h"

#include "site/LoggerUserRecord.h"
#include "site/NameHistory.h"

namespace kvr {

int UserEditRules::userLimit(int type)
{
    if (type == 5)
        return 600;
    if (type == 6)
        return UserCount;
    return 400;
}

ControllerChoice UserEditRules::choiceFor(const ControllerStruct &controller, int index, int slot,
                                          const UserStruct &user)
{
    ControllerChoice choice;
    const int type = controller.Type;
    if (type == 0)
        return choice;
    choice.configured = true;
    // A slot without a code is a new user: it starts from the controller's
    // defaults (series 3 keeps them in settings byte 37, door 1 in bits 0-1).
    const bool noCode = user.Code[0] == 0xFF;
    // 0x05 is 1 + 4 x 1, Momentary on both doors. A settings byte of 0x06 gives Toggle on door 1
    // and Momentary on door 2.
    const uint8_t modes = noCode ? (type >= 5 ? controller.Settings[37] : uint8_t(0x05))
                                 : user.OutputModes[size_t(index)];
    auto modeOf = [](uint8_t bits) { return bits <= 2 ? int(bits) : 0; }; // 3 is no mode
    const bool inRange = serves(type, slot);

    choice.door1.shown = true;
    choice.door1.enabled = inRange;
    choice.door1.mode = inRange ? modeOf(modes & 0x03) : 0;
    if (controller.isTwoDoor()) {
        choice.door2.shown = true;
        choice.door2.enabled = inRange;
        choice.door2.mode = inRange ? modeOf((modes >> 2) & 0x03) : 0;
    }
    return choice;
}

uint8_t UserEditRules::modeByte(int door1, int door2, bool door2Shown)
{
    return uint8_t((door1 & 0x03) + (door2Shown ? 4 * (door2 & 0x03) : 0));
}

uint32_t UserEditRules::applyNameChange(SiteData &site, int slot, const UserStruct &old, const QString &newName,
                                        uint32_t now)
{
    if (newName.compare(old.Name, Qt::CaseInsensitive) == 0)
        return old.NameValidFrom;
    // A slot with a code but no name is not blank: its empty name gets a history record like any
    // other.
    const bool wasBlank = old.Name.isEmpty() && old.Code[0] == 0xFF && old.NameValidFrom == 0;
    if (wasBlank) {
        const auto last = NameHistory::FindBackupUser(site, slot);
        return last ? last->ValidUntil : 0;
    }
    BackupUserStruct record;
    record.UserNumber = uint16_t(slot);
    record.Name = old.Name;
    record.ValidUntil = now;
    record.ValidFrom = old.NameValidFrom;
    NameHistory::AddBackupUser(site, record);
    return now;
}

QByteArray UserEditRules::command(uint8_t code, int slot, const UserStruct &user)
{
    QByteArray cmd;
    cmd.reserve(CommandSize);
    // The length byte leaves itself out: the code, two slot bytes and the 49-byte record make 52.
    // Slot 300 is sent as 1 and 44.
    cmd.append(char(CommandSize - 1));
    cmd.append(char(code));
    cmd.append(char((slot >> 8) & 0xFF));
    cmd.append(char(slot & 0xFF));
    cmd.append(LoggerUserRecord::encode(user));
    return cmd;
}

} // namespace kvr
