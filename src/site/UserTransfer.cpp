/*
 * Moves the whole set of user slots between the site data and the logger, with the shell's busy
 * state around the exchange. A fetch is one command whose long reply is checked for length before
 * applyAllUsers cuts it into records, while a send loops over the slots with one command each.
 * beginTransfer and endTransfer must stay paired, because m_ownBusy carries the decision about who
 * ends the busy state from one to the other.
 */
#include "site/UserTransfer.h"

#include "common/MainShell.h"
#include "common/MessageService.h"
#include "link/LoggerChannel.h"
#include "site/LoggerUserRecord.h"
#include "site/UserEditRules.h"

using namespace Qt::StringLiterals;

namespace kvr {

// 800 slots of 49 bytes make 39200, and the 2 trailing bytes bring the reply to 39202; a change to
// UserCount or to that formula stops the build here.
static_assert(UserTransfer::FetchAllReplySize == 39202);

UserTransfer::UserTransfer(LoggerChannel &channel, MainShell &shell, MessageService &messages, SiteData &site)
    : m_channel(channel), m_shell(shell), m_messages(messages), m_site(site)
{
}

QByteArray UserTransfer::fetchAllCommand()
{
    return QByteArray("\x01\x42", 2);
}

QString UserTransfer::getQuestionTitle()
{
    return u"Get Users"_s;
}

QString UserTransfer::getQuestion()
{
    return u"Retrieve users from Calvex Event Logger?"_s;
}

QString UserTransfer::sendQuestionTitle()
{
    return u"Send Users"_s;
}

QString UserTransfer::sendQuestion()
{
    return u"Transfer current users to Calvex Event Logger?\r\rNOTE: this will not update attached "
           u"controllers.\rUse reprogram controller to update controllers."_s;
}

void UserTransfer::beginTransfer(const QString &status)
{
    // Inside an operation that already shows the busy state (a controller
    // upload) the outer one ends it.
    m_ownBusy = !m_shell.hourglassShown();
    if (m_ownBusy)
        m_shell.beginBusy();
    m_shell.setStatusText(status);
}

void UserTransfer::endTransfer()
{
    if (m_ownBusy)
        m_shell.endBusy(true);
    m_shell.restoreHintText();
}

void UserTransfer::applyAllUsers(SiteData &site, const QByteArray &reply)
{
    for (int slot = 0; slot < UserCount; ++slot) {
        // Slot 799 covers bytes 39151 to 39199, so sliced() stays in range only because the caller
        // has checked for 39200 bytes first.
        const UserStruct fetched =
            LoggerUserRecord::decode(QByteArrayView(reply).sliced(slot * LoggerUserRecord::Size, LoggerUserRecord::Size));
        UserStruct &user = site.Users[size_t(slot)];
        // The code is copied for a free slot too, so its FF marker reaches the site data.
        user.Code = fetched.Code;
        if (fetched.Code[0] == 0xFF) {
            // The logger keeps stale names in free slots.
            user.Name.clear();
            user.OutputModes.fill(0);
            user.NameValidFrom = 0;
        } else {
            user.Name = fetched.Name;
            user.OutputModes = fetched.OutputModes;
            user.NameValidFrom = fetched.NameValidFrom;
        }
    }
}

bool UserTransfer::FetchAllLoggerUsers()
{
    beginTransfer(u"Retrieving Users from Calvex Event Logger"_s);
    QByteArray reply;
    // The size test asks for the 39200 record bytes rather than the full 39202, since
    // applyAllUsers reads no further.
    const bool ok = m_channel.sendLoggerCommand(fetchAllCommand(), reply, FetchAllReplySize, FetchAllTimeoutMs,
                                                false) &&
                    reply.size() >= UserCount * LoggerUserRecord::Size;
    // Ended before the outcome is examined, so the error message does not open while this
    // transfer's own busy state is still on.
    endTransfer();
    if (!ok) {
        m_messages.error(u"Error"_s, u"Communication Error with Calvex Event Logger\r\rUsers not received."_s);
        return false;
    }
    applyAllUsers(m_site, reply);
    return true;
}

bool UserTransfer::SendAllUsersToLogger()
{
    beginTransfer(u"Sending Users to Calvex Event Logger"_s);
    bool failed = false;
    QByteArray reply;
    for (int slot = 0; slot < UserCount && !failed; ++slot) {
        const QByteArray cmd =
            UserEditRules::command(UserEditRules::UpdateLoggerCode, slot, m_site.Users[size_t(slot)]);
        // Slots sent before a failing one are not rolled back in the logger.
        failed = !m_channel.sendLoggerCommand(cmd, reply, 0, 0, false);
    }
    endTransfer();
    if (failed)
        m_messages.error(u"Error"_s, u"Communication Error with Calvex Event Logger\r\rUsers not updated."_s);
    return !failed;
}

} // namespace kvr
