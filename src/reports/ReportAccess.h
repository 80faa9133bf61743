#pragma once
#include <QString>

#include <cstdint>

namespace kvr {

// One user passing one door: what both reports are made of.
struct ReportAccess {
    qint64 moment = 0;   // seconds since 1970: order and spans
    qint64 wallSecs = 0; // the local date and time shown, counted as if UTC
    QString name;        // as the event shows it
    QString doorText;
    uint8_t controller = 0; // 0..7
    uint8_t door = 0;       // 0..1
};

} // namespace kvr
