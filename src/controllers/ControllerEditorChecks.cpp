/*
 * Checks the editor's values in a fixed order and stops at the first failure, returning its step,
 * its message and the field to focus; a default Result means passed.
 */
#include "controllers/ControllerEditorChecks.h"

#include "controllers/ControllerTypes.h"
#include "site/EntryChecks.h"

using namespace Qt::StringLiterals;

namespace kvr {

ControllerEditorChecks::Result ControllerEditorChecks::check(const SiteData &site,
                                                             const ControllerEditorValues &values)
{
    if (ControllerTypes::normalised(values.type) == 0)
        return {};
    // Step and message come unchanged from the code check; the door names continue with 5 and 6.
    if (const CheckResult code = EntryChecks::CheckManagementCode(site, values.managementCode); !code.passed())
        return {code.step, code.message, Field::ManagementCode};
    if (values.doors[0].name.size() < MinNameLength)
        return {5, u"The name for Output 1 is too short"_s, Field::Out1Name};
    // A one-door type may leave the second name short or empty.
    if (ControllerTypes::twoDoors(values.type) && values.doors[1].name.size() < MinNameLength)
        return {6, u"The name for Output 2 is too short"_s, Field::Out2Name};
    return {};
}

} // namespace kvr
