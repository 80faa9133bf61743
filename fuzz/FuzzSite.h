#pragma once
#include "collection/EventDecoder.h"

#include <QString>

#include <memory>

namespace kvr::fuzz {

// The decoder's host for fuzzing: fetches change the site the way the real
// ones can (a controller becomes known, a user gets a name, code and modes),
// so later records of the same input meet the changed data.
class FuzzSiteSync : public SiteSync {
public:
    explicit FuzzSiteSync(SiteData &site) : m_site(site) {}
    void fetchLoggerUser(int slot, bool takeName, bool takeCode) override
    {
        if (slot < 0 || slot >= UserCount)
            __builtin_trap();
        UserStruct &user = m_site.Users[slot];
        if (takeName)
            user.Name = QStringLiteral("Fetched");
        if (takeCode)
            user.Code = {0x12, 0x3F, 0xFF, 0xFF, 0xFF};
        user.OutputModes.fill(0x05);
        user.NameValidFrom = 0;
    }
    bool fetchLoggerController(int slot) override
    {
        if (slot < 0 || slot >= ControllerCount)
            __builtin_trap();
        m_site.Controllers[slot].Type = uint8_t(slot % 6 + 1);
        return true;
    }
    void saveSiteData() override {}

private:
    SiteData &m_site;
};

// Controllers of every type (and two unknown ones), a few users, a name
// history.
inline std::unique_ptr<SiteData> makeFuzzSite()
{
    auto site = std::make_unique<SiteData>();
    for (int c = 0; c < ControllerCount; ++c) {
        ControllerStruct &controller = site->Controllers[c];
        controller.Type = uint8_t(c < 6 ? c + 1 : 0);
        controller.Door1Name = QStringLiteral("Cont %1 Door 1").arg(c + 1);
        controller.Door2Name = QStringLiteral("Cont %1 Door 2").arg(c + 1);
    }
    for (int u : {0, 1, 12, 345, 799}) {
        site->Users[u].Name = QStringLiteral("User %1").arg(u);
        site->Users[u].Code = {uint8_t(0x10 + u % 9), 0x23, 0xFF, 0xFF, 0xFF};
        site->Users[u].NameValidFrom = 1000;
    }
    site->Users[2].Name = QStringLiteral("No code");
    site->Users[3].Code = {0x33, 0x3F, 0xFF, 0xFF, 0xFF};
    site->BackupUsers[0] = {12, QStringLiteral("Former"), 999, 10};
    site->BackupUsers[1] = {799, QStringLiteral("Older"), 500, 0};
    return site;
}

} // namespace kvr::fuzz
