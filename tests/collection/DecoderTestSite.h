#pragma once
#include "collection/EventDecoder.h"

#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace kvr::test {

// Records the decoder's calls to the rest of the program as short words:
// "A12:nc" (fetch user 12 taking name and code; '-' for a flag not set),
// "J4" (fetch controller 4), "S" (save).
class FakeSiteSync : public SiteSync {
public:
    void fetchLoggerUser(int slot, bool takeName, bool takeCode) override
    {
        calls.append(QStringLiteral("A%1:%2%3")
                         .arg(slot)
                         .arg(QChar(takeName ? u'n' : u'-'))
                         .arg(QChar(takeCode ? u'c' : u'-')));
        if (onFetchUser)
            onFetchUser(slot, takeName, takeCode);
    }
    bool fetchLoggerController(int slot) override
    {
        calls.append(QStringLiteral("J%1").arg(slot));
        if (onFetchController)
            onFetchController(slot);
        return true;
    }
    void saveSiteData() override { calls.append(QStringLiteral("S")); }

    std::string joined() const { return calls.join(u' ').toStdString(); }

    QStringList calls;
    std::function<void(int, bool, bool)> onFetchUser;
    std::function<void(int)> onFetchController;
};

inline constexpr uint32_t EventTime = 0x00123456;

// A 10-byte raw record: bytes 0..5 as given, then the time stamp.
inline std::array<uint8_t, 10> rawRecord(std::array<uint8_t, 6> head, uint32_t time = EventTime)
{
    return {head[0],
            head[1],
            head[2],
            head[3],
            head[4],
            head[5],
            uint8_t(time),
            uint8_t(time >> 8),
            uint8_t(time >> 16),
            uint8_t(time >> 24)};
}

// A small site: controller 1 a two-door QDC2 ("Front"/"Back"), 2 a one-door
// QDC1 ("Gate"), 3 a two-door series 3 ("Lab A"/"Lab B"), 4 a one-door
// series 3, 5..8 not known yet (default names). Users 12 Alice (door modes
// Momentary on both doors of controller 1), 345 Bob, 799 Zed with codes;
// 20 Carl without a code, 21 neither name nor code, 22 a code but no name.
inline std::unique_ptr<SiteData> makeDecoderSite()
{
    auto site = std::make_unique<SiteData>();
    for (int c = 0; c < ControllerCount; ++c) {
        site->Controllers[c].Door1Name = QStringLiteral("Cont %1 Door 1").arg(c + 1);
        site->Controllers[c].Door2Name = QStringLiteral("Cont %1 Door 2").arg(c + 1);
    }
    auto setController = [&](int c, uint8_t type, const char *door1, const char *door2) {
        site->Controllers[c].Type = type;
        site->Controllers[c].Door1Name = QString::fromLatin1(door1);
        site->Controllers[c].Door2Name = QString::fromLatin1(door2);
    };
    setController(0, 2, "Front", "Back");
    setController(1, 1, "Gate", "Gate2");
    setController(2, 6, "Lab A", "Lab B");
    setController(3, 5, "Store", "Store2");

    auto setUser = [&](int u, const char *name, CodeBytes code) {
        site->Users[u].Name = QString::fromLatin1(name);
        site->Users[u].Code = code;
    };
    setUser(12, "Alice", {0x12, 0x34, 0xFF, 0xFF, 0xFF});
    site->Users[12].OutputModes[0] = 0x05;
    setUser(345, "Bob", {0x55, 0x5F, 0xFF, 0xFF, 0xFF});
    setUser(799, "Zed", {0x79, 0x9F, 0xFF, 0xFF, 0xFF});
    setUser(20, "Carl", NoCode);
    setUser(22, "", {0x22, 0x2F, 0xFF, 0xFF, 0xFF});
    return site;
}

} // namespace kvr::test
