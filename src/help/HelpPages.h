#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>

namespace kvr {

// The operator help: HTML pages built into the program, one per window, with
// a table of contents.
class HelpPages {
public:
    static inline const QString Contents = QStringLiteral("Contents.htm");
    static inline const QString GettingStarted = QStringLiteral("GettingStarted.htm");

    // Address of a page, e.g. topicUrl("GettingStarted.htm"); an unknown
    // topic gives the contents page.
    static QUrl topicUrl(const QString &topic);
    static QUrl contentsUrl() { return topicUrl(Contents); }
    static bool exists(const QString &topic);
    // Every page, contents first.
    static QStringList topics();
    // The pages as text (UTF-8), empty when the topic does not exist.
    static QString pageText(const QString &topic);
};

} // namespace kvr
