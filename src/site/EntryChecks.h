#pragma once
#include "site/SiteData.h"

#include <QString>

namespace kvr {

class MessageService;

// The field a failed check puts the focus back on.
enum class CheckField { None, Name, Code };

// Outcome of a user or management code check: the first step that failed
// (0 = all passed), its message and the field to focus. The duplicate-name
// step is a question rather than an error: the dialog asks it, and on Yes
// runs the check again with the duplicate accepted.
struct CheckResult {
    int step = 0;
    QString message;
    CheckField focus = CheckField::None;
    bool question = false; // message is asked Yes/No under ConfirmTitle, No the default
    QString trimmedName;   // the user check writes this back into the name field

    bool passed() const { return step == 0; }
};

// The checks a user editor and a controller editor run before they accept.
class EntryChecks {
public:
    static QString ErrorTitle();   // "Error"
    static QString ConfirmTitle(); // "Confirm"

    static bool IsReservedUserName(const QString &name);

    // The user editor's checks for slot, in their order.
    static CheckResult CheckUser(const SiteData &site, int slot, const QString &name, const QString &code,
                                 bool duplicateNameAccepted = false);

    // The controller editor's checks of a management code, in their order.
    static CheckResult CheckManagementCode(const SiteData &site, const QString &code);

    // The user check as the editor runs it: asks the duplicate-name question
    // and shows the failure, both through messages. The result tells which
    // field to focus; a No to the question fails without a further message.
    static CheckResult RunUserCheck(const SiteData &site, int slot, const QString &name, const QString &code,
                                    MessageService &messages);

    // Shows a failed check's error box (title "Error", error icon).
    static void ShowFailure(MessageService &messages, const CheckResult &result);
};

} // namespace kvr
