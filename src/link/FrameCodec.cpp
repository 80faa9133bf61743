/*
 * Builds request frames and judges the logger's answers purely from byte arrays, keeping no state
 * between calls. Sizes are checked before bytes are read, and unusable input yields an empty
 * frame, -1 or false.
 */
#include "link/FrameCodec.h"

namespace kvr {

namespace {

uint8_t byteAt(const QByteArray &bytes, int index)
{
    // QByteArray holds char, which may be signed: without the cast 0xFF could widen to -1 and
    // spoil sums and lengths.
    return static_cast<uint8_t>(bytes.at(index));
}

// Sum of count data bytes from offset 2 plus the big-endian checksum right behind them.
bool sumIsZero(const QByteArray &reply, int dataCount)
{
    // The 4 is two bytes ahead of the data and two of checksum; surplus bytes at the end are
    // ignored.
    if (reply.size() < dataCount + 4)
        return false;
    uint32_t sum = 0;
    for (int i = 2; i < dataCount + 2; ++i)
        sum += byteAt(reply, i);
    // Data 01 02 sums to 3, so the checksum must be FF FD: 3 + 65533 = 65536, which masks to 0.
    sum += byteAt(reply, dataCount + 2) * 256u + byteAt(reply, dataCount + 3);
    return (sum & 0xFFFF) == 0;
}

} // namespace

bool FrameCodec::isValidCommand(const QByteArray &command)
{
    if (command.isEmpty())
        return false;
    const int n = byteAt(command, 0);
    return n >= 1 && command.size() >= n + 1;
}

uint8_t FrameCodec::checksum(const QByteArray &bytes)
{
    uint8_t sum = 0;
    // Wraps below zero on purpose: 40 40 40 01 45 sums to 0x106, giving 0xFA.
    for (char c : bytes)
        sum = static_cast<uint8_t>(sum - static_cast<uint8_t>(c));
    return sum;
}

QByteArray FrameCodec::buildFrame(const QByteArray &command)
{
    if (!isValidCommand(command))
        return {};
    const int n = byteAt(command, 0);
    QByteArray frame(3, static_cast<char>(Lead));
    // Bytes beyond N + 1 in the command buffer are not sent.
    frame.append(command.constData(), n + 1);
    frame.append(static_cast<char>(checksum(frame)));
    return frame;
}

bool FrameCodec::isValidFrameReply(const QByteArray &reply)
{
    if (reply.size() != FrameReplySize)
        return false;
    const uint8_t digit = byteAt(reply, 1);
    const uint8_t letter = byteAt(reply, 2);
    return byteAt(reply, 0) == 0x52 && digit >= 0x31 && digit <= 0x39 && letter >= 0x61 && letter <= 0x7A;
}

int FrameCodec::ackTimeoutMs(uint8_t code)
{
    switch (code) {
    case 16:
    case 20:
        return 500;
    case 17:
    case 18:
    case 19:
        return 200;
    case 21:
    case 22:
    case 145:
    case 146:
    case 147:
        return 2000;
    case 23:
        return 10000;
    default:
        return 100;
    }
}

int FrameCodec::blockLength(const QByteArray &reply)
{
    if (reply.size() < 2)
        return -1;
    return byteAt(reply, 0) * 256 + byteAt(reply, 1);
}

bool FrameCodec::blockChecksumOk(const QByteArray &reply, int length)
{
    // The -1 that blockLength gives for a short reply is rejected here.
    return length >= 0 && sumIsZero(reply, length);
}

bool FrameCodec::lateBlockChecksumOk(const QByteArray &reply, int length)
{
    return length >= 0 && sumIsZero(reply, length + 1);
}

} // namespace kvr
