#pragma once
#include <QString>

#include <cstdint>

namespace kvr {

// One decoded event; the same seven fields make a log-file record.
struct EventStruct {
    uint32_t Time = 0;     // logger time stamp (bit 31 = daylight-saving mark)
    uint8_t Controller = 0; // 0..7, shown as 1..8
    uint8_t Door = 0;       // 0 = door 1, 1 = door 2
    uint8_t Kind = 0;
    QString EventText;
    QString ActionText;
    QString DoorText;

    friend bool operator==(const EventStruct &, const EventStruct &) = default;
};

inline constexpr uint8_t SoftwareEventKind = 201;
inline constexpr uint8_t LoggerEventKind = 200;

} // namespace kvr
