#pragma once
#include "site/CodeText.h"
#include "site/NameHistory.h"
#include "site/SiteData.h"
#include "site/SiteDataFile.h"

#include <QString>

#include <memory>

namespace kvr::test {

using namespace Qt::StringLiterals;

inline CodeBytes code(const QString &text)
{
    CodeBytes bytes;
    [[maybe_unused]] const bool keypadOnly = TextToCode(text, bytes);
    return bytes;
}

// A site that uses every corner of the file: 32-character names with
// Windows-1252 letters, codes, a wrapped name history, configured and
// unconfigured controllers and long operator passwords.
inline std::unique_ptr<SiteData> richSite()
{
    auto site = std::make_unique<SiteData>();
    SiteDataFile::setDefaults(*site);
    const QString longName = u"Zoë Œuvre-Žižek €ñçÿš Ångström 12"_s.leftJustified(NameSize, u'x', true);
    for (int i = 0; i < UserCount; i += 3) {
        UserStruct &u = site->Users[i];
        u.Name = i == 9 ? longName : u"User %1 é"_s.arg(i);
        u.Code = code(QString::number(100000 + i * 7));
        for (int k = 0; k < 8; ++k)
            u.OutputModes[k] = uint8_t((i + k) % 3 | ((i + 2 * k) % 3) << 2);
        u.NameValidFrom = 0x80000000u | uint32_t(i * 1000 + 7);
    }
    // More than the ring holds, so it wraps and the marker sits mid-ring.
    for (int n = 0; n < 1000; ++n) {
        NameHistory::AddBackupUser(
            *site, {uint16_t(n % UserCount), u"Old %1 ß"_s.arg(n), uint32_t(n * 10 + 5), uint32_t(n * 10)});
    }
    site->BackupUsers[400].Name = longName;

    const uint8_t types[ControllerCount] = {1, 0, 6, 0, 3, 2, 4, 5};
    for (int k = 0; k < ControllerCount; ++k) {
        ControllerStruct &c = site->Controllers[k];
        c.Type = types[k];
        c.AuxByte = uint8_t(0x40 + k);
        c.ManagementCode = code(QString::number(9000 + k * 111));
        c.Door1Name = k == 2 ? longName : u"Front door %1"_s.arg(k);
        c.Door2Name = u"Back door %1 ü"_s.arg(k);
        for (int j = 0; j < SettingsSize; ++j)
            c.Settings[j] = uint8_t(j * 5 + k);
    }
    site->Operators = {{u"admin"_s, u"secret"_s, 1},
                       {u"Ölaf Œ"_s, u"p@ss-word-longer-than-the-key-table-0123456789-xyz"_s, 2},
                       {u"third"_s, u"abcd"_s, 3}};
    return site;
}

// What a load gives back for a controller: an unconfigured one keeps no code.
inline ControllerStruct asLoaded(ControllerStruct c)
{
    if (c.Type == 0)
        c.ManagementCode = NoCode;
    return c;
}

} // namespace kvr::test
