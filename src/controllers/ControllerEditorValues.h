#pragma once
#include <QString>

#include <array>

namespace kvr {

// What the controller editor shows for one door: list indices and spin
// positions, exactly as the controls hold them.
struct DoorEditorValues {
    QString name;
    int autoRelock = 0; // 0 "Disabled", 1 "Enabled"
    int egress = 0;     // bit 0 normally closed, bit 1 edge (series 3 only)
    int elcType = 0;    // 0 "Normally Open", 1 "Normally Closed"
    int elcTime = 10;
    int doorInput = 0;
    int dotlTime = 60;
    int doorForced = 0;
    int minLockout = 0;
    int twoCodesMode = 0; // high-security mode 0..3
    int twoCodesTime = 60;

    friend bool operator==(const DoorEditorValues &, const DoorEditorValues &) = default;
};

// The whole editor: the type index, the management code text, both doors
// and the three series-3 options.
struct ControllerEditorValues {
    int type = 0;
    QString managementCode;
    std::array<DoorEditorValues, 2> doors;
    int defaultCodeMode = 0;
    int cancelToggle = 0; // 0 "Disabled", 1 "Enabled"
    int dta = 0;          // 0..2

    friend bool operator==(const ControllerEditorValues &, const ControllerEditorValues &) = default;
};

} // namespace kvr
