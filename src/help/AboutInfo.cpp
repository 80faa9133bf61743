/*
 * Supplies the about box texts, with names and hosts as literals and the notice and version from
 * build constants, and shortens the version for its label.
 */
#include "help/AboutInfo.h"

#include "common/BuildConfig.h"
#include "help/LegalNotice.h"

namespace kvr {

QString AboutInfo::companyName()
{
    return QStringLiteral("Ostrel Systems Ltd");
}

QString AboutInfo::productHost()
{
    return QStringLiteral("www.calvex.example.com");
}

QString AboutInfo::makerHost()
{
    return QStringLiteral("www.ostrel.example.com");
}

QString AboutInfo::legalNotice()
{
    return QString::fromUtf8(build::LegalNotice);
}

QString AboutInfo::fileVersion()
{
    return QString::fromLatin1(build::Version);
}

QString AboutInfo::versionLabelText(const QString &fileVersion)
{
    QString text = QStringLiteral("Version ") + fileVersion;
    // Only two cuts, so the label never loses the minor number of x.0.0.0.
    for (int i = 0; i < 2; ++i) {
        const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
        if (dot < 0 || QStringView(text).mid(dot + 1) != u"0")
            break;
        text.truncate(dot);
    }
    return text;
}

} // namespace kvr
