/*
 * Asks the logger for one user slot and merges the answer into the site data. The channel exchange
 * runs under the shell's busy state and status text, both of which are ended before an error is
 * shown or the slot is changed.
 */
#include "site/LoggerUserFetch.h"

#include "common/MainShell.h"
#include "common/MessageService.h"
#include "link/LoggerChannel.h"
#include "site/LoggerUserRecord.h"

using namespace Qt::StringLiterals;

namespace kvr {

LoggerUserFetch::LoggerUserFetch(LoggerChannel &channel, MainShell &shell, MessageService &messages,
                                 SiteData &site)
    : m_channel(channel), m_shell(shell), m_messages(messages), m_site(site)
{
}

// The slot goes out high byte first: slot 799 is 0x031F and gives the bytes 4, 'A', 0x03, 0x1F, 1.
QByteArray LoggerUserFetch::command(int slot)
{
    QByteArray cmd;
    cmd.append(char(4));
    cmd.append('A');
    cmd.append(char((slot >> 8) & 0xFF));
    cmd.append(char(slot & 0xFF));
    cmd.append(char(1));
    return cmd;
}

void LoggerUserFetch::FetchLoggerUser(int slot, bool takeName, bool takeCode)
{
    if (slot < 0 || slot >= UserCount)
        return; // an event naming no slot of ours: nothing to ask for

    // Inside an operation that already shows the busy state (event retrieval)
    // a second begin/end would restore the menus too early.
    const bool ownBusy = !m_shell.hourglassShown();
    if (ownBusy)
        m_shell.beginBusy();
    m_shell.setStatusText(u"Retrieving User from Calvex Event Logger"_s);
    QByteArray reply;
    // The full 51 bytes are requested, but 49 are enough because the last two are not used. This
    // size test also meets the precondition of decode below.
    const bool ok = m_channel.sendLoggerCommand(command(slot), reply, ReplySize, ReplyTimeoutMs, false) &&
                    reply.size() >= LoggerUserRecord::Size;
    if (ownBusy)
        m_shell.endBusy(true);
    m_shell.restoreHintText();

    if (!ok) {
        m_messages.error(u"Error"_s, u"Communication Error with Calvex Event Logger\r\rUsers not received."_s);
        return;
    }
    const UserStruct fetched = LoggerUserRecord::decode(reply);
    UserStruct &user = m_site.Users[slot];
    if (takeCode)
        user.Code = fetched.Code;
    if (takeName)
        user.Name = fetched.Name;
    user.OutputModes = fetched.OutputModes;
    user.NameValidFrom = fetched.NameValidFrom;
}

} // namespace kvr
