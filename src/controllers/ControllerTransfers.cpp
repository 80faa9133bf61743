/*
 * Moves controller settings between the site data in memory and the logger, and starts the long
 * controller operations. An entry point builds a command led by a length byte, sends it over the
 * shared channel and turns a failure into a message box. Fetches overwrite the same slots that
 * later sends read, so the two directions share one copy. User transfers, saving and controller
 * error reports run through hooks, and each hook is tested for being set before it is called.
 */
#include "controllers/ControllerTransfers.h"

#include "common/AppState.h"
#include "common/MainShell.h"
#include "common/MessageService.h"
#include "controllers/LoggerControllerRecord.h"
#include "link/LoggedEventMask.h"
#include "link/LoggerChannel.h"

using namespace Qt::StringLiterals;

namespace kvr {

namespace {
const QString ErrorTitle = u"Error"_s;
const QString CommunicationError = u"Communication Error with Calvex Event Logger."_s;
const QString ConfirmTransfer = u"Confirm Transfer"_s;
// These codes go out as raw byte values, unlike the letter codes of the other commands.
constexpr char StoreController = 21, StoreControllerAndSend = 22;
} // namespace

// The references are kept for the life of the object, so whatever they refer to must outlive it.
ControllerTransfers::ControllerTransfers(AppState &state, SiteData &site, LoggerChannel &channel,
                                         MainShell &shell, MessageService &messages, Hooks hooks)
    : m_state(state), m_site(site), m_channel(channel), m_shell(shell), m_messages(messages),
      m_hooks(std::move(hooks))
{
}

QByteArray ControllerTransfers::storeCommand(bool toController, int slot, const ControllerStruct &controller)
{
    QByteArray cmd;
    // The length byte counts what follows it but not itself: code, slot and the 114-byte record
    // give 116.
    cmd.append(char(2 + LoggerControllerRecord::Size));
    cmd.append(toController ? StoreControllerAndSend : StoreController);
    cmd.append(char(slot));
    cmd.append(LoggerControllerRecord::encode(controller));
    return cmd;
}

QByteArray ControllerTransfers::slotCommand(char code, int slot)
{
    QByteArray cmd;
    cmd.append(char(2));
    cmd.append(code);
    cmd.append(char(slot));
    return cmd;
}

void ControllerTransfers::communicationError()
{
    m_messages.error(ErrorTitle, CommunicationError);
}

bool ControllerTransfers::report(int slot, const QByteArray &reply)
{
    // With no hook set this is false, the same as when the hook showed nothing.
    return m_hooks.reportControllerErrors && m_hooks.reportControllerErrors(slot, reply);
}

bool ControllerTransfers::FetchLoggerControllers()
{
    QByteArray reply;
    // The size is checked as well because 912 bytes (8 * 114) are enough, although 914 are asked
    // for. Both tests come before the first slot is written, so a short reply cannot leave a mix
    // of old and new slots.
    if (!m_channel.sendLoggerCommand(QByteArray("\1K", 2), reply, AllControllersReplySize, ReadTimeoutMs, false) ||
        reply.size() < ControllerCount * LoggerControllerRecord::Size)
        return false;
    // Records lie back to back in slot order: slot 7 starts at byte 798 and ends at 912.
    for (int i = 0; i < ControllerCount; ++i)
        m_site.Controllers[size_t(i)] =
            LoggerControllerRecord::decode(QByteArrayView(reply).sliced(i * LoggerControllerRecord::Size));
    return true;
}

void ControllerTransfers::GetSettingsFromLoggerMenuItemClick()
{
    if (!m_messages.askYesNo(ConfirmTransfer, u"Retrieve current settings from Calvex Event Logger?"_s,
                             MsgIcon::Question, false))
        return;
    m_shell.setStatusText(u"Retrieving settings from Calvex Event Logger"_s);
    m_shell.beginBusy();
    QByteArray settings;
    // The order matters: the slots are fetched only once the settings reply has arrived, and the
    // test for an empty reply is what makes reading its first byte below valid.
    const bool ok = m_channel.sendLoggerCommand(QByteArray("\1I", 2), settings, SettingsReplySize, ReadTimeoutMs,
                                                false) &&
                    !settings.isEmpty() && FetchLoggerControllers();
    // The busy state ends on success and failure alike, before a message box can open.
    m_shell.endBusy(true);
    if (!ok)
        communicationError();
    else
        LoggedEventMask::applyToState(uint8_t(settings.at(0)), m_state);
    m_shell.restoreHintText();
}

void ControllerTransfers::SendSettingsToLoggerMenuItemClick()
{
    if (!m_messages.askYesNo(ConfirmTransfer, u"Transfer current settings to Calvex Event Logger?"_s,
                             MsgIcon::Question, false))
        return;
    m_shell.setStatusText(u"Transferring settings to Calvex Event Logger"_s);
    m_shell.beginBusy();
    QByteArray reply;
    bool ok = m_channel.sendLoggerCommand(LoggedEventMask::command(LoggedEventMask::fromState(m_state)), reply, 0, 0,
                                          true);
    // Empty slots are sent too, so the logger's copy of them is cleared. After a failure the loop
    // stops, and slots already sent stay as they were sent.
    for (int slot = 0; ok && slot < ControllerCount; ++slot)
        ok = m_channel.sendLoggerCommand(storeCommand(false, slot, m_site.Controllers[size_t(slot)]), reply, 0, 0,
                                         true);
    m_shell.endBusy(true);
    if (!ok)
        communicationError();
    m_shell.restoreHintText();
}

bool ControllerTransfers::SendControllerSlot(int slot, bool toController)
{
    if (slot < 0 || slot >= ControllerCount)
        return false;
    const ControllerStruct &controller = m_site.Controllers[size_t(slot)];
    m_shell.setStatusText(u"Updating Controller"_s);
    QByteArray reply;
    bool ok = false;
    // A slot of type 0 has no controller to pass the record on to, so it takes the store-only
    // command even when toController is set.
    if (toController && controller.Type != 0) {
        ok = m_channel.sendLoggerCommand(storeCommand(true, slot, controller), reply, StatusReplySize,
                                         StoreAndSendTimeoutMs, true);
        // The outcome of the report does not change ok: the logger has taken the slot even if the
        // controller answered with an error.
        if (ok)
            report(slot, reply);
    } else {
        ok = m_channel.sendLoggerCommand(storeCommand(false, slot, controller), reply, 0, 0, true);
    }
    if (!ok)
        m_messages.error(ErrorTitle, CommunicationError + u"\rController Settings not updated on Calvex Event Logger."_s);
    m_shell.restoreHintText();
    return ok;
}

// panelEnabled must hold a callable, since it is called without a test and an empty std::function
// throws.
void ControllerTransfers::UploadFrom(int slot, const std::function<void(bool)> &panelEnabled)
{
    if (slot < 0 || slot >= ControllerCount)
        return;
    // Slots count from 0 but the operator sees them from 1, so slot 0 is "Controller 1".
    const QString number = QString::number(slot + 1);
    if (m_site.Controllers[size_t(slot)].Type == 0) {
        m_messages.error(ErrorTitle, u"Controller is not setup correctly.\r\rMemory cannot be uploaded."_s);
        return;
    }
    if (!m_messages.askYesNo(u"Confirm Upload"_s,
                             u"Upload from Controller "_s + number +
                                 u"?\r\rThis operation will take up to 2 minute 30 seconds."_s,
                             MsgIcon::Question, true))
        return;
    m_shell.setStatusText(u"Uploading users from Controller "_s + number);
    panelEnabled(false);
    QByteArray reply;
    // The timeout of 150000 ms is the 2 minutes 30 seconds named in the question; change them
    // together.
    const bool ok = m_channel.sendLoggerCommand(slotCommand('q', slot), reply, StatusReplySize, UploadTimeoutMs, true);
    // The panel is switched on again before any report or error message, whatever the result.
    panelEnabled(true);
    if (ok)
        report(slot, reply);
    else
        communicationError();
    m_shell.restoreHintText();
    if (!ok)
        return;
    // Asked whenever the exchange itself worked, whatever the controller's status was. The chain
    // saves only after a fetch that succeeded, so a failed one does not trigger a save.
    if (m_messages.askYesNo(u"Retrieve Users"_s, u"Retrieve updated users from Calvex Event Logger?"_s,
                            MsgIcon::Question, false) &&
        m_hooks.fetchAllUsers && m_hooks.fetchAllUsers() && m_hooks.saveSiteData)
        m_hooks.saveSiteData();
}

void ControllerTransfers::Reprogram(int slot, const std::function<void(bool)> &panelEnabled)
{
    if (slot < 0 || slot >= ControllerCount)
        return;
    const QString number = QString::number(slot + 1);
    if (!m_messages.askYesNo(u"Confirm Reprogram"_s,
                             u"Reprogram Controller "_s + number + u"?\r\rThis operation may take up to 6 minutes."_s,
                             MsgIcon::Question, true)) // replaces the codes the controller holds: No first
        return;
    panelEnabled(false);
    // Starts as true so that answering No to the user transfer still goes on to reprogram; only a
    // transfer that was asked for and failed, or has no hook, skips it.
    bool usersSent = true;
    if (m_messages.askYesNo(ConfirmTransfer, u"Transfer current users to Calvex Event Logger First?"_s,
                            MsgIcon::Question, false))
        usersSent = m_hooks.sendAllUsers && m_hooks.sendAllUsers();
    if (usersSent) {
        m_shell.setStatusText(u"Reprogramming Controller "_s + number);
        QByteArray reply;
        if (m_channel.sendLoggerCommand(slotCommand('r', slot), reply, StatusReplySize, ReprogramTimeoutMs, true))
            report(slot, reply);
        else
            communicationError();
        m_shell.restoreHintText();
    }
    // Reached on both paths, so a failed user transfer also gives the buttons back.
    panelEnabled(true);
}

void ControllerTransfers::whenLineFree(QObject *context, std::function<void()> command)
{
    m_channel.whenLineFree(context, std::move(command));
}

} // namespace kvr
