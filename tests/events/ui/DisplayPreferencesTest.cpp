// File > Preferences > Colors and Font through the real main window: what OK
// writes and repaints, what Cancel leaves alone, what a restart brings back.
#include "common/AppState.h"
#include "common/ColourRef.h"
#include "common/FileDialogs.h"
#include "app/ui/TMainForm.h"
#include "events/EventListModel.h"
#include "common/ui/FontChoiceDialog.h"
#include "events/ui/TColorSelectorForm.h"
#include "site/SiteData.h"

#include "FakeMessageService.h"
#include "ScriptedFileDialogs.h"
#include "FixedClock.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kvr;

namespace {

// Answers the next modal dialog of type T as an operator would, once it is up.
template <typename T>
void whenShown(std::function<void(T &)> answer)
{
    // Call this before triggering the action: the modal dialog holds up the test until it is
    // answered, so only a timer firing inside the dialog's event loop can reach it. The timer has
    // no parent and disposes of itself once it has answered.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        // The cast gives null both when no modal widget is up and when it is of another type; the
        // timer then simply tries again 10 ms later.
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before the answer runs, so events processed during the answer cannot fire it
            // a second time. deleteLater() is needed because the timer is still emitting the
            // signal that runs this lambda.
            timer->stop();
            timer->deleteLater();
            answer(*dialog);
        }
    });
    timer->start();
}

struct DisplayPreferences : ::testing::Test {
    QTemporaryDir dir;
    AppState state;
    std::unique_ptr<SiteData> site = std::make_unique<SiteData>();
    test::FakeMessageService messages;
    test::ScriptedFileDialogs dialogs;
    test::FixedClock clock{QDateTime(QDate(2026, 3, 7), QTime(10, 0), QTimeZone::utc()),
                           QTimeZone(QByteArrayLiteral("Europe/Berlin"))};

    // QTemporaryDir::path() has no trailing slash, so one is added here. The folder is the one in
    // which iniBytes() looks for KVR.INI.
    void SetUp() override { state.AppDir = dir.path() + QLatin1Char('/'); }
    // Each call builds a new main window over the same fixture members, which is how a test plays
    // a restart. Windows are locals of the tests and so go before the members they were given.
    std::unique_ptr<TMainForm> makeForm()
    {
        return std::make_unique<TMainForm>(MainContext{state, *site, messages, dialogs, clock});
    }
    // A file that does not exist reads as empty, so before and after can be compared even if
    // nothing has been written yet.
    QByteArray iniBytes() const
    {
        QFile f(dir.filePath(QStringLiteral("KVR.INI")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Collects the key=value lines under one header. For "[Main]", "Font=X", "[Colours]",
    // "Background=0", section("Main") returns just "Font=X".
    QStringList section(const char *name) const
    {
        QStringList lines;
        bool in = false;
        for (const QByteArray &raw : iniBytes().split('\n')) {
            // Trimming also removes the carriage return that splitting at the line feed leaves
            // behind, which would otherwise spoil the header comparison and the exact matches in
            // the tests.
            const QByteArray line = raw.trimmed();
            // Each header sets the flag afresh, so the next section's header ends the wanted one,
            // and lines ahead of the first header are skipped.
            if (line.startsWith('['))
                in = line == QByteArray("[") + name + "]";
            else if (in && line.contains('='))
                lines.append(QString::fromLatin1(line));
        }
        return lines;
    }
};

} // namespace

TEST_F(DisplayPreferences, ColoursOkWritesTheNineKeysAndRepaintsTheList)
{
    auto form = makeForm();
    const uint32_t chosen = TColorSelectorForm::SwatchColours[43]; // 0x808080
    whenShown<TColorSelectorForm>([](TColorSelectorForm &d) {
        d.selectItem(0); // Background
        d.clickSwatch(43);
        d.selectItem(2); // Alarm Events
        d.clickSwatch(0);
        d.accept();
    });
    form->ColorsMenuItem->trigger();

    EXPECT_EQ(state.Colours[BackgroundColour], chosen);
    EXPECT_EQ(state.Colours[AlarmColour], TColorSelectorForm::SwatchColours[0]);
    EXPECT_EQ(form->CurrentEvents->palette().color(QPalette::Base), colourFromRef(chosen));
    const QStringList keys = section("Colours");
    // Eight colours and the DateTimeInColour flag. Asserting the exact count also catches a stray
    // extra key.
    ASSERT_EQ(keys.size(), 9) << keys.join(u' ').toStdString();
    // Colours are written as decimal numbers: 0x808080 appears as Background=8421504.
    EXPECT_TRUE(keys.contains(QStringLiteral("Background=%1").arg(chosen)));
    EXPECT_TRUE(keys.contains(QStringLiteral("AlarmEvent=%1").arg(TColorSelectorForm::SwatchColours[0])));
    EXPECT_TRUE(keys.contains(QStringLiteral("DateTimeInColour=0")));
}

TEST_F(DisplayPreferences, CancelChangesNeitherTheListNorTheFile)
{
    auto form = makeForm();
    // Taken after the window is built, so that anything start-up itself writes does not count as a
    // change made by the dialogs.
    const QByteArray before = iniBytes();
    const auto colours = state.Colours;
    const QFont font = state.DisplayFont;
    const QColor base = form->CurrentEvents->palette().color(QPalette::Base);

    // Both dialogs are changed before they are rejected; a Cancel on untouched dialogs would prove
    // nothing.
    whenShown<TColorSelectorForm>([](TColorSelectorForm &d) {
        d.selectItem(0);
        d.clickSwatch(5);
        d.reject();
    });
    form->ColorsMenuItem->trigger();
    whenShown<FontChoiceDialog>([](FontChoiceDialog &d) {
        d.selectSize(12);
        d.setBold(true);
        d.reject();
    });
    form->FontMenuItem->trigger();

    EXPECT_EQ(state.Colours, colours);
    EXPECT_EQ(state.DisplayFont, font);
    EXPECT_EQ(form->CurrentEvents->palette().color(QPalette::Base), base);
    EXPECT_EQ(iniBytes(), before);
}

TEST_F(DisplayPreferences, FontOffersOnlyInstalledFontsAndSixToTwelvePoints)
{
    auto form = makeForm();
    QStringList families;
    QList<int> sizes;
    QFont preselected;
    // Capturing the locals by reference works because the answer runs while trigger() below is
    // still waiting for the dialog.
    whenShown<FontChoiceDialog>([&](FontChoiceDialog &d) {
        families = d.offeredFamilies();
        sizes = d.offeredSizes();
        preselected = d.selectedFont();
        d.reject();
    });
    form->FontMenuItem->trigger();
    EXPECT_EQ(sizes, (QList<int>{6, 7, 8, 9, 10, 11, 12}));
    ASSERT_FALSE(families.isEmpty());
    const QStringList installed = QFontDatabase::families();
    for (const QString &f : families)
        EXPECT_TRUE(installed.contains(f)) << f.toStdString();
    // The list font (Courier New, 8 points, unless installed) comes up as
    // what the system draws it with.
    EXPECT_TRUE(families.contains(preselected.family()));
    // QFontInfo reports the font actually used for drawing, which differs from the requested
    // family when that one is not installed.
    EXPECT_EQ(preselected.family(), QFontInfo(state.DisplayFont).family());
    EXPECT_EQ(preselected.pointSize(), 8);

    // A size outside the range in the settings comes up as the nearest offered one.
    FontChoiceDialog dialog(6, 12);
    // Setting a whole font clamps its size, 20 becoming 12, whereas selectSize() refuses a size
    // that is not offered and returns false.
    dialog.setSelectedFont(QFont(preselected.family(), 20));
    EXPECT_EQ(dialog.selectedFont().pointSize(), 12);
    EXPECT_FALSE(dialog.selectSize(13));
}

TEST_F(DisplayPreferences, BoldItalicUnderlineComesBackAsBoldItalicAfterARestart)
{
    // Declared outside the block because it must outlive the first window, which is destroyed at
    // the end of the block before the second one is built.
    QString family;
    {
        auto form = makeForm();
        whenShown<FontChoiceDialog>([&family](FontChoiceDialog &d) {
            // constLast() needs a non-empty list; the test above checks that families are offered.
            family = d.offeredFamilies().constLast();
            d.selectFamily(family);
            d.selectSize(11);
            d.setBold(true);
            d.setItalic(true);
            d.setUnderline(true);
            d.accept();
        });
        form->FontMenuItem->trigger();
        const QFont shown = form->CurrentEvents->font();
        EXPECT_EQ(shown.family(), family);
        EXPECT_EQ(shown.pointSize(), 11);
        EXPECT_TRUE(shown.bold());
        EXPECT_TRUE(shown.italic());
        // Underline was ticked in the dialog but is dropped as soon as OK is applied, not only by
        // the restart.
        EXPECT_FALSE(shown.underline());
        const QStringList keys = section("Main");
        EXPECT_TRUE(keys.contains(QStringLiteral("Font=") + family));
        EXPECT_TRUE(keys.contains(QStringLiteral("FontSize=11")));
        // Bold and italic together give 3; the ticked underline adds nothing to the number.
        EXPECT_TRUE(keys.contains(QStringLiteral("FontStyle=3")));
    }
    // The shared state still holds the chosen font. Clearing it forces the second window to bring
    // the font back from the settings file, without which the checks below would pass on the
    // leftover value.
    state.DisplayFont = QFont();
    auto again = makeForm();
    EXPECT_EQ(state.DisplayFont.family(), family);
    EXPECT_EQ(state.DisplayFont.pointSize(), 11);
    EXPECT_TRUE(state.DisplayFont.bold());
    EXPECT_TRUE(state.DisplayFont.italic());
    EXPECT_FALSE(state.DisplayFont.underline());
    EXPECT_EQ(again->CurrentEvents->font().pointSize(), 11);
}
