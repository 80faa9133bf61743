/*
 * Exercises the about box and the help window as real widgets. For the about box, a fixture
 * diverts http addresses to a recorder, so that clicks on links can be checked without starting a
 * browser. The help window is a single shared instance reached through static functions, so its
 * test goes through opening, reuse and closing in that order.
 */
#include "help/ui/TAboutBox.h"
#include "help/ui/THelpForm.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

using namespace kvr;
using namespace Qt::StringLiterals;

namespace {

// Catches the addresses the about box asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this by its name through the meta-object, so it must remain a slot
    // and match the "open" given in SetUp().
    void open(const QUrl &url) { opened.append(url); }
};

struct AboutFixture : ::testing::Test {
    UrlCatcher catcher;
    void SetUp() override { QDesktopServices::setUrlHandler(u"http"_s, &catcher, "open"); }
    // The handler is global to the process while the catcher dies with the fixture, so it has to
    // be removed after each test.
    void TearDown() override { QDesktopServices::unsetUrlHandler(u"http"_s); }
};

} // namespace

TEST_F(AboutFixture, ShowsTheBuildVersionAndLegalNotice)
{
    TAboutBox box;
    EXPECT_EQ(box.width(), 199);
    // The strip for the data folder is part of the height even when no folder is given.
    EXPECT_EQ(box.height(), 232 + TAboutBox::DataFolderHeight);
    EXPECT_TRUE(box.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(box.VersionLabel->text(), u"Version 0.23"_s);
    EXPECT_EQ(box.TitleLabel2->text(), u"software for the KVR1"_s);
    EXPECT_FALSE(box.CopyrightLabel->text().isEmpty());
    EXPECT_TRUE(box.DataFolderLabel->text().isEmpty()); // none given
}

TEST_F(AboutFixture, NamesTheDataFolderAndCutsALongOneInTheMiddle)
{
    TAboutBox box(nullptr, u"/home/site/.local/share/kvr/"_s);
    EXPECT_EQ(box.DataFolderLabel->text(), u"Data folder:\n"_s + QDir::toNativeSeparators(u"/home/site/.local/share/kvr/"_s));

    // Forty filler characters make the path too wide for the label. The cut must leave an ellipsis
    // (0x2026) and keep the end, the part that tells folders apart; the tool tip carries the whole
    // path.
    const QString deep = u"/srv/"_s + QString(40, u'x') + u"/kvr-data/"_s;
    TAboutBox longBox(nullptr, deep);
    const QString shown = longBox.DataFolderLabel->text();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(u"kvr-data/"_s)) << shown.toStdString();
    EXPECT_EQ(longBox.DataFolderLabel->toolTip(), QDir::toNativeSeparators(deep));
}

TEST_F(AboutFixture, LinksOpenAndKeepTheBoxOtherClicksClose)
{
    TAboutBox box;
    box.show();
    QTest::mouseClick(box.CalvexWebsiteLabel, Qt::LeftButton);
    QTest::mouseClick(box.OstrelWebsiteLabel, Qt::LeftButton);
    ASSERT_EQ(catcher.opened.size(), 2);
    EXPECT_EQ(catcher.opened[0], QUrl(u"http://"_s + box.CalvexWebsiteLabel->text()));
    EXPECT_EQ(catcher.opened[1], QUrl(u"http://"_s + box.OstrelWebsiteLabel->text()));
    EXPECT_TRUE(box.isVisible());

    for (QWidget *target :
         {static_cast<QWidget *>(box.CopyrightLabel), static_cast<QWidget *>(box.CalvexLogo),
          static_cast<QWidget *>(box.LogoPanel), static_cast<QWidget *>(box.Panel)}) {
        // Shown again on every pass because the click before has closed the box.
        box.show();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_FALSE(box.isVisible()) << target->objectName().toStdString();
    }
    box.show();
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_FALSE(box.isVisible());
    // Still the two from the links: the closing clicks and the key opened nothing.
    EXPECT_EQ(catcher.opened.size(), 2);
}

TEST(HelpFormTest, OneWindowOpensAtTopicsAndCloses)
{
    THelpForm *form = THelpForm::showTopic(u"GettingStarted.htm"_s);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->HelpBrowser->source().fileName(), u"GettingStarted.htm"_s);
    EXPECT_EQ(form->HelpBrowser->documentTitle(), u"Getting started"_s);
    EXPECT_TRUE(form->HelpBrowser->toPlainText().contains(u"Logging in"_s));

    EXPECT_EQ(THelpForm::showContents(), form); // the same window
    EXPECT_EQ(form->HelpBrowser->source().fileName(), u"Contents.htm"_s);
    // Going from the topic to the contents left a page in the history to return to.
    EXPECT_TRUE(form->BackButton->isEnabled());

    THelpForm::closeAll();
    // No event loop runs in this test, so the deferred deletion has to be delivered by hand before
    // instance() can be null. The form pointer must not be used from here on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(THelpForm::instance(), nullptr);
    THelpForm::closeAll(); // nothing open: harmless
}

#include "HelpFormsTest.moc"
