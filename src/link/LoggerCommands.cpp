/*
 * Asks the logger for its event count and decodes the two reply bytes.
 */
#include "link/LoggerCommands.h"

#include "link/LoggerChannel.h"

namespace kvr {

int LoggerCommands::queryEventCount(LoggerChannel &channel)
{
    QByteArray reply;
    if (!channel.sendLoggerCommand(QByteArray("\x01\x45", 2), reply, 2, 200, false) || reply.size() < 2)
        return -1;
    // Bytes 01 2C give 256 + 44 = 300.
    return static_cast<uint8_t>(reply.at(0)) * 256 + static_cast<uint8_t>(reply.at(1));
}

} // namespace kvr
