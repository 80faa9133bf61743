/*
 * Carries one changed or deleted user through the confirmation, the logger command, the name
 * history and the save hook. storeEdit and deleteUser both work on a copy of the old slot, send
 * the new record through sendToLogger while online, and overwrite the slot only if that succeeded.
 * Offline there is no command to fail, so the slot is overwritten directly. The two differ in when
 * the history is written: before the command for an edit, after it for a deletion.
 */
#include "site/UserUpdate.h"

#include "common/AppState.h"
#include "common/LoggerTime.h"
#include "common/MainShell.h"
#include "common/MessageService.h"
#include "link/LoggerChannel.h"
#include "site/CodeText.h"
#include "site/NameHistory.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kvr {

UserUpdate::UserUpdate(SiteData &site, AppState &state, LoggerChannel &channel, MainShell &shell,
                       MessageService &messages, const Clock &clock, Hooks hooks)
    : m_site(site), m_state(state), m_channel(channel), m_shell(shell), m_messages(messages), m_clock(clock),
      m_hooks(std::move(hooks))
{
}

QString UserUpdate::communicationError(bool plural)
{
    return plural ? u"Communication Error with Calvex Event Logger\r\rUsers not updated."_s
                  : u"Communication Error with Calvex Event Logger\r\rUser not updated."_s;
}

void UserUpdate::whenLineFree(QObject *context, std::function<void()> command)
{
    m_channel.whenLineFree(context, std::move(command));
}

// Sends one slot's record and reports the outcome to the operator. The flag picks the command code
// together with its reply size and timeout; without controllers the expected size is 0, so the
// length test passes for whatever arrives.
bool UserUpdate::sendToLogger(int slot, const UserStruct &user, bool updateControllers,
                              const QString &failureText)
{
    const uint8_t code = updateControllers ? UserEditRules::UpdateControllersCode : UserEditRules::UpdateLoggerCode;
    QByteArray reply;
    const int count = updateControllers ? UserEditRules::ControllersReplySize : 0;
    const int timeout = updateControllers ? UserEditRules::ControllersReplyTimeoutMs : 0;
    const bool ok = m_channel.sendLoggerCommand(UserEditRules::command(code, slot, user), reply, count, timeout, true) &&
                    reply.size() >= count;
    // The controllers' refusals are no communication error: the logger answered.
    if (ok && updateControllers && m_hooks.reportControllerErrors)
        m_hooks.reportControllerErrors(8, reply);
    if (!ok)
        m_messages.error(u"Error"_s, failureText);
    m_shell.restoreHintText();
    return ok;
}

// A slot out of range returns Cancelled before the history, the logger or the data file is
// touched.
UserUpdate::Result UserUpdate::storeEdit(int slot, const UserEdit &edit, bool updateControllers)
{
    if (slot < 0 || slot >= UserCount)
        return Result::Cancelled;
    // A copy, because applyNameChange needs the values from before the edit.
    const UserStruct old = m_site.Users[size_t(slot)];
    UserStruct updated;
    updated.Name = edit.name;
    updated.Code = edit.code;
    updated.OutputModes = edit.modes;
    // The history record goes in before the logger is told, and stays even
    // when the logger does not take the change.
    updated.NameValidFrom =
        UserEditRules::applyNameChange(m_site, slot, old, edit.name, CurrentLoggerTime(m_clock));

    // Stays true when offline, which lets the edit go straight into the slot.
    bool ok = true;
    if (m_state.Online)
        ok = sendToLogger(slot, updated, updateControllers, communicationError(false));
    if (ok)
        m_site.Users[size_t(slot)] = updated;
    // Runs after a failed command as well, since the history may already have changed.
    if (m_hooks.saveSiteData)
        m_hooks.saveSiteData();
    return ok ? Result::Stored : Result::CommandFailed;
}

// Returning Cancelled, for a bad slot or a refused confirmation, leaves everything untouched and
// unsaved.
UserUpdate::Result UserUpdate::deleteUser(int slot)
{
    if (slot < 0 || slot >= UserCount)
        return Result::Cancelled;
    const UserStruct old = m_site.Users[size_t(slot)];
    if (!m_messages.askYesNo(u"Confirm Delete"_s,
                             u"Are you sure you want to delete '"_s + TrimText(old.Name) + u"'?"_s,
                             MsgIcon::Question, true))
        return Result::Cancelled;

    bool ok = true;
    if (m_state.Online) {
        // Only a user the controllers can know (a code and a door) is worth
        // their time; the question is asked only then.
        const bool known = old.Code[0] != 0xFF &&
                           std::any_of(old.OutputModes.begin(), old.OutputModes.end(), [](uint8_t m) { return m != 0; });
        // The && keeps the second question from appearing for an unknown user: a code starting
        // with FF, or output modes that are all 0, gives false at once and the plain logger
        // command is used.
        const bool controllers =
            known && m_messages.askYesNo(u"Update Controllers"_s, u"Delete user from Controllers?"_s,
                                         MsgIcon::Question, true);
        ok = sendToLogger(slot, UserEditRules::clearedUser(), controllers, communicationError(true));
        // Recorded only once the logger has taken the deletion; the name and its start time come
        // from the copy, the end time from the clock.
        if (ok) {
            BackupUserStruct record;
            record.UserNumber = uint16_t(slot);
            record.Name = old.Name;
            record.ValidUntil = CurrentLoggerTime(m_clock);
            record.ValidFrom = old.NameValidFrom;
            NameHistory::AddBackupUser(m_site, record);
        }
    }
    if (ok)
        m_site.Users[size_t(slot)] = UserEditRules::clearedUser();
    if (m_hooks.saveSiteData)
        m_hooks.saveSiteData();
    return ok ? Result::Stored : Result::CommandFailed;
}

} // namespace kvr
