/*
 * Decides whether a name and code may be stored for a user, or a management code for a controller,
 * by running numbered steps and returning the first one that fails. CheckUser and
 * CheckManagementCode just read the site data and hand back a CheckResult. RunUserCheck puts the
 * dialogs on top and repeats the check after a Yes to the duplicate-name question. Codes are
 * compared in their packed form, so the text is converted before any code comparison.
 */
#include "site/EntryChecks.h"

#include "common/MessageService.h"
#include "site/CodeText.h"

#include <array>

using namespace Qt::StringLiterals;

namespace kvr {

QString EntryChecks::ErrorTitle()
{
    return u"Error"_s;
}

QString EntryChecks::ConfirmTitle()
{
    return u"Confirm"_s;
}

namespace {

// Names the controllers use for their own events.
constexpr std::array<QStringView, 9> ReservedUserNames{u"UNKNOWN USER", u"RESET MEMORY", u"EGRESS",
                                                       u"SYSTEM ON",    u"INVALID CODE", u"OFF LINE",
                                                       u"ON LINE",      u"POWER UP",     u"DOTL"};

CheckResult fail(int step, const QString &message, CheckField focus)
{
    CheckResult r;
    r.step = step;
    r.message = message;
    r.focus = focus;
    return r;
}

// The first character sits in the high nibble of byte 0. The filler nibble 15 lies outside 10 to
// 14, so NoCode, which starts with 0xFF, is not rejected here.
bool startsWithStarOrHash(const CodeBytes &code)
{
    const int high = code[0] >> 4;
    return high >= 10 && high <= 14;
}

} // namespace

// Compares the whole name, ignoring case, and does not trim it; CheckUser therefore passes the
// trimmed name. "egress" is reserved, "Egress 2" is not.
bool EntryChecks::IsReservedUserName(const QString &name)
{
    for (const QStringView reserved : ReservedUserNames) {
        if (name.compare(reserved, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

CheckResult EntryChecks::CheckUser(const SiteData &site, int slot, const QString &name, const QString &code,
                                   bool duplicateNameAccepted)
{
    const bool slotValid = slot >= 0 && slot < UserCount;
    const QString trimmed = TrimText(name);
    auto result = [&](CheckResult r) {
        r.trimmedName = trimmed;
        return r;
    };

    if (trimmed.isEmpty())
        return result(fail(1, u"The User Name must be specified"_s, CheckField::Name));
    if (IsReservedUserName(trimmed))
        return result(fail(2, u"Illegal User Name"_s, CheckField::Name));
    // slotValid comes first because it guards the index into Users. A user who keeps the stored
    // name is not asked, even when another slot has the same name.
    if (!duplicateNameAccepted && (!slotValid || trimmed != site.Users[slot].Name)) {
        for (const UserStruct &user : site.Users) {
            if (user.Name == trimmed) {
                CheckResult r =
                    fail(3, u"The User Name already exists.\r\rCreate another?"_s, CheckField::Name);
                r.question = true;
                return result(r);
            }
        }
    }

    CodeBytes bytes;
    if (!TextToCode(code, bytes))
        return result(fail(4, u"The User Code contains invalid characters"_s, CheckField::Code));
    // An empty code skips this step, so several users can be without one. One or two characters
    // also skip it and end at step 7, unless step 6 matches first.
    if (code.size() >= 3) {
        for (int i = 0; i < UserCount; ++i) {
            if (i != slot && site.Users[i].Code == bytes)
                return result(fail(5, u"The User Code already exists"_s, CheckField::Code));
        }
    }
    if (!code.isEmpty()) {
        for (const ControllerStruct &c : site.Controllers) {
            if (c.ManagementCode == bytes)
                return result(fail(6, u"The User Code is the same as a Management Code"_s, CheckField::Code));
        }
    }
    if (code.size() == 1 || code.size() == 2)
        return result(fail(7, u"The User Code is too short"_s, CheckField::Code));
    if (startsWithStarOrHash(bytes))
        return result(fail(8, u"The User Code cannot start with a * or #"_s, CheckField::Code));
    return result(CheckResult{});
}

CheckResult EntryChecks::CheckManagementCode(const SiteData &site, const QString &code)
{
    CodeBytes bytes;
    if (!TextToCode(code, bytes))
        return fail(1, u"The Management Code contains invalid characters"_s, CheckField::Code);
    if (code.size() == 1 || code.size() == 2)
        return fail(2, u"The Management Code is too short"_s, CheckField::Code);
    if (startsWithStarOrHash(bytes))
        return fail(3, u"The Management Code cannot start with a * or #"_s, CheckField::Code);
    // An empty management code is accepted without being compared, since free user slots hold
    // NoCode as well.
    if (!code.isEmpty()) {
        for (const UserStruct &user : site.Users) {
            if (user.Code == bytes)
                return fail(4, u"The Management Code is the same as a User Code"_s, CheckField::Code);
        }
    }
    return {};
}

CheckResult EntryChecks::RunUserCheck(const SiteData &site, int slot, const QString &name,
                                      const QString &code, MessageService &messages)
{
    CheckResult r = CheckUser(site, slot, name, code);
    if (r.question) {
        if (!messages.askYesNo(ConfirmTitle(), r.message, MsgIcon::Question, true))
            return r;
        // The second run leaves out step 3 alone, so the code steps that the question had held
        // back are still carried out and can still fail.
        r = CheckUser(site, slot, name, code, true);
    }
    if (!r.passed())
        ShowFailure(messages, r);
    return r;
}

// Ignores a pending question, so a declined duplicate name never appears as an error as well.
void EntryChecks::ShowFailure(MessageService &messages, const CheckResult &result)
{
    if (!result.passed() && !result.question)
        messages.error(ErrorTitle(), result.message);
}

} // namespace kvr
