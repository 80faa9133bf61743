#pragma once
// A serial link opened on a pseudo-terminal whose far end is a scripted logger.
#include "FakeShell.h"
#include "PtyPeer.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "link/LoggerLink.h"

#include <gtest/gtest.h>

#include <functional>

namespace kvr::test {

// A shell that can look at the program's state while a transaction pumps
// events in the middle of its wait.
class ObservingShell : public FakeShell {
public:
    void processEvents() override
    {
        if (onPump)
            onPump();
        FakeShell::processEvents();
    }
    std::function<void()> onPump;
};

// Every frame gets the same answer, in the given pieces.
inline PtyPeer::Responder answerEvery(std::vector<PtyPeer::Chunk> chunks)
{
    return [chunks](const QByteArray &) { return chunks; };
}

// Frame reply, acknowledgement and data, as one transaction's answer.
inline PtyPeer::Responder answerCommand(const QByteArray &data)
{
    return answerEvery({{PtyPeer::frameReply() + PtyPeer::ack() + data}});
}

// An event block: length, data, checksum over the data (or over other bytes).
inline QByteArray block(const QByteArray &data, int announced = -1, const QByteArray &summed = {})
{
    const int length = announced < 0 ? int(data.size()) : announced;
    unsigned sum = 0;
    for (char c : summed.isNull() ? data : summed)
        sum += uint8_t(c);
    const unsigned check = (0x10000 - (sum & 0xFFFF)) & 0xFFFF;
    QByteArray bytes;
    bytes.append(char(length >> 8)).append(char(length & 0xFF)).append(data);
    bytes.append(char(check >> 8)).append(char(check & 0xFF));
    return bytes;
}

class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        link.setPortFailureHandler([this] { ++failures; });
        link.setPortName(peer.path());
        ASSERT_TRUE(link.open());
    }

    AppState state;
    ObservingShell shell;
    SystemClock clock;
    PtyPeer peer;
    LoggerLink link{state, shell, clock};
    int failures = 0;
};

} // namespace kvr::test
