/*
 * Checks the texts behind the about box and the help pages built into the program. The version
 * label is tested against a table of inputs, and topic names are resolved to addresses, with a
 * fallback for unknown ones. The last two tests walk all topics, scan each page's HTML with a
 * regular expression and follow the links and pictures it names, so a new page is covered as soon
 * as it is listed in topics().
 */
#include "help/AboutInfo.h"
#include "help/HelpPages.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace kvr;

TEST(AboutInfoTest, VersionLabelTrimsTrailingZeroPartsAtMostTwice)
{
    const std::pair<const char *, const char *> cases[] = {
        {"0.23.0.0", "Version 0.23"},
        {"1.2.3.0", "Version 1.2.3"},
        {"1.0.0.0", "Version 1.0"},
        {"2.0", "Version 2"},
        {"1.2.3.4", "Version 1.2.3.4"},
        {"1.2.0.4", "Version 1.2.0.4"},
        {"1.10.0.10", "Version 1.10.0.10"},
        {"3.00", "Version 3.00"},
        {"0", "Version 0"},
        {"", "Version "},
    };
    for (auto [version, label] : cases)
        EXPECT_EQ(AboutInfo::versionLabelText(QString::fromLatin1(version)), QString::fromLatin1(label))
            << version;
}

TEST(AboutInfoTest, BuildValuesArePresent)
{
    // Three dots mean four parts.
    EXPECT_EQ(AboutInfo::fileVersion().count(QLatin1Char('.')), 3);
    EXPECT_FALSE(AboutInfo::legalNotice().isEmpty());
    // A slash would mean that a scheme or a path had got into what must be a bare host name.
    EXPECT_FALSE(AboutInfo::productHost().contains(QLatin1Char('/')));
    EXPECT_FALSE(AboutInfo::makerHost().contains(QLatin1Char('/')));
}

TEST(HelpPagesTest, TopicsResolve)
{
    EXPECT_TRUE(HelpPages::exists(HelpPages::GettingStarted));
    EXPECT_EQ(HelpPages::topicUrl(HelpPages::GettingStarted).toString(),
              QStringLiteral("qrc:/help/GettingStarted.htm"));
    // Unknown or path-like topics fall back to the contents.
    for (const char *topic : {"NoSuchPage.htm", "", "../Contents.htm", "x/GettingStarted.htm"})
        EXPECT_EQ(HelpPages::topicUrl(QString::fromLatin1(topic)), HelpPages::contentsUrl()) << topic;
    EXPECT_EQ(HelpPages::topics().value(0), HelpPages::Contents);
}

TEST(HelpPagesTest, EveryLinkLeadsToAPageAndContentsReachesEveryPage)
{
    // Each href is looked up exactly as written, so a link in a help page has to be a plain topic
    // name.
    static const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
    const QStringList topics = HelpPages::topics();
    // Without a minimum, an empty or shortened topic list would let the loops below pass without
    // checking much.
    ASSERT_GE(topics.size(), 13);
    QSet<QString> fromContents;
    for (const QString &topic : topics) {
        const QString text = HelpPages::pageText(topic);
        ASSERT_FALSE(text.isEmpty()) << topic.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("<title>"))) << topic.toStdString();
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(HelpPages::exists(target)) << topic.toStdString() << " -> " << target.toStdString();
            // Only links standing in the contents page itself are gathered; a page reachable
            // solely through another page fails the second loop.
            if (topic == HelpPages::Contents)
                fromContents.insert(target);
        }
    }
    for (const QString &topic : topics) {
        if (topic != HelpPages::Contents) {
            EXPECT_TRUE(fromContents.contains(topic)) << topic.toStdString() << " is not in the contents";
        }
    }
}

// Every window's page shows a picture of it, and every picture a page names is
// built into the program (pictures made by scripts/help-screenshots.sh).
TEST(HelpPagesTest, WindowPagesShowTheirPicture)
{
    // The pattern wants src as the first attribute; a picture tag written in another order is not
    // counted.
    static const QRegularExpression image(QStringLiteral("<img src=\"([^\"]+)\""));
    // A new page that describes no window has to be added here, or the picture count below fails.
    const QStringList withoutWindow{HelpPages::Contents, QStringLiteral("DataFolder.htm"),
                                    QStringLiteral("Collector.htm")};
    for (const QString &topic : HelpPages::topics()) {
        const QString text = HelpPages::pageText(topic);
        int pictures = 0;
        for (auto it = image.globalMatch(text); it.hasNext(); ++pictures) {
            const QString source = it.next().captured(1);
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/") + source))
                << topic.toStdString() << " -> " << source.toStdString();
            // The file may exist and still not decode; a null image shows that.
            EXPECT_FALSE(QImage(QStringLiteral(":/help/") + source).isNull()) << source.toStdString();
        }
        if (!withoutWindow.contains(topic)) {
            EXPECT_GE(pictures, 1) << topic.toStdString() << " shows no picture";
        }
    }
}
