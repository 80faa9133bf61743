#pragma once
#include "controllers/ControllerEditorValues.h"
#include "site/SiteData.h"

#include <QString>

namespace kvr {

// The controller editor's checks before OK is accepted, in their order: the
// management code (characters, length, first character, a user's code), then
// the door names. A slot without a controller is not checked at all.
class ControllerEditorChecks {
public:
    enum class Field { None, ManagementCode, Out1Name, Out2Name };
    struct Result {
        int step = 0; // 0 = passed; 1..6 the check that failed
        QString message;
        Field focus = Field::None;
        bool passed() const { return step == 0; }
    };
    static constexpr int MinNameLength = 3;

    // Names are taken as given: the editor trims them into its fields first.
    static Result check(const SiteData &site, const ControllerEditorValues &values);
};

} // namespace kvr
