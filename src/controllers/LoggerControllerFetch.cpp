/*
 * Asks the logger for a single controller slot and, when a whole record arrives, replaces that
 * slot in the site data.
 */
#include "controllers/LoggerControllerFetch.h"

#include "controllers/LoggerControllerRecord.h"
#include "link/LoggerChannel.h"

namespace kvr {

LoggerControllerFetch::LoggerControllerFetch(LoggerChannel &channel, SiteData &site)
    : m_channel(channel), m_site(site)
{
}

QByteArray LoggerControllerFetch::command(int slot)
{
    QByteArray cmd;
    cmd.append(char(2));
    cmd.append('J');
    cmd.append(char(slot));
    return cmd;
}

bool LoggerControllerFetch::FetchLoggerController(int slot)
{
    if (slot < 0 || slot >= ControllerCount)
        return false;
    QByteArray reply;
    // A reply of 114 bytes is enough though 116 are requested; decode requires at least that many,
    // so the size is tested first.
    if (!m_channel.sendLoggerCommand(command(slot), reply, ReplySize, ReplyTimeoutMs, false) ||
        reply.size() < LoggerControllerRecord::Size)
        return false;
    m_site.Controllers[slot] = LoggerControllerRecord::decode(reply);
    return true;
}

} // namespace kvr
