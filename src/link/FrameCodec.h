#pragma once
#include <QByteArray>

#include <cstdint>

namespace kvr {

// The logger's frame layer, without any port: building request frames,
// checking frame replies and event blocks.
class FrameCodec {
public:
    // Every request frame starts with three of these.
    static constexpr uint8_t Lead = 0x40;
    static constexpr uint8_t Ack = 0x47;          // 'G'
    static constexpr uint8_t BlockCommand = 0x46; // 'F'
    static constexpr int FrameReplySize = 3;
    // The event block is read into a buffer of 1012 bytes: the length, L data
    // bytes, the checksum and room for one late byte, so L may not pass 1007.
    static constexpr int BlockBufferSize = 1012;
    static constexpr int MaxBlockLength = BlockBufferSize - 5;

    // True when the command buffer (N, code, payload) is usable: N from 1 to
    // 255 and at least N + 1 bytes present.
    static bool isValidCommand(const QByteArray &command);

    // Three 0x40, the N + 1 bytes of the command buffer, then the checksum
    // that makes all N + 5 bytes sum to 0 modulo 256. Empty for an invalid
    // command buffer.
    static QByteArray buildFrame(const QByteArray &command);

    static uint8_t checksum(const QByteArray &bytes); // value that brings the sum to 0 mod 256

    // "R", a digit '1'..'9', a letter 'a'..'z', and nothing else.
    static bool isValidFrameReply(const QByteArray &reply);

    // How long the logger may take to acknowledge a command, by code.
    static int ackTimeoutMs(uint8_t code);

    // The block in reply: length at 0-1 (big-endian), L data bytes from 2,
    // then the 16-bit big-endian checksum. The data plus the checksum must be
    // 0 modulo 65536.
    static int blockLength(const QByteArray &reply);
    static bool blockChecksumOk(const QByteArray &reply, int length);
    // The same check when the logger slipped in one more data byte than it
    // announced: L + 1 data bytes from 2, the checksum behind them.
    static bool lateBlockChecksumOk(const QByteArray &reply, int length);
    // The late-byte retry is tried only for blocks with more than ten data bytes.
    static bool lateRetryAllowed(int length) { return length + 2 > 12; }
};

} // namespace kvr
