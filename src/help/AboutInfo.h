#pragma once
#include <QString>

namespace kvr {

// What the about box says: the maker, the two web sites, the version and the
// legal notice from the build.
class AboutInfo {
public:
    static QString companyName();
    static QString productHost(); // shown and opened as "http://" + host
    static QString makerHost();
    static QString legalNotice();
    static QString fileVersion(); // four parts, e.g. "0.23.0.0"

    // "Version " + fileVersion with trailing ".0" parts cut, at most twice:
    // 0.23.0.0 -> "Version 0.23", 1.0.0.0 -> "Version 1.0", 1.2.3.4 whole.
    static QString versionLabelText(const QString &fileVersion);
};

} // namespace kvr
