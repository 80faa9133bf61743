// The program's printer through the real print preview, driven by keys
// alone: Ctrl+P and Enter print from it, to a PDF file on a machine without
// a printer; a cancelled file name or a refused margin question prints
// nothing and leaves the preview open.
#include "access/ui/ModalScript.h"
#include "printing/ui/QtPrintTarget.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPagedPaintDevice>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kvr;

namespace {

// One key press to try, with the name that a failure message shows for it.
struct Keys {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *name;
};

// Stands in for a real listing: it draws one line and reports success, so a print that fails has
// failed for some other reason.
bool paintOnePage(QPagedPaintDevice &device)
{
    QPainter painter(&device);
    painter.drawText(100, 100, QStringLiteral("one line"));
    return true;
}

TEST(PreviewKeys, CtrlPOrEnterPrintsToTheFileNamed)
{
    // Qt gives the main Enter key and the keypad one different codes, so both are tried.
    for (const Keys &k : {Keys{Qt::Key_P, Qt::ControlModifier, "Ctrl+P"}, Keys{Qt::Key_Return, {}, "Enter"},
                          Keys{Qt::Key_Enter, {}, "keypad Enter"}}) {
        SCOPED_TRACE(k.name);
        // A new directory for each key, so that a PDF left by an earlier key cannot satisfy the
        // check at the end.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QtPrintTarget target(true);
        int asked = 0;
        // Replaces the file name question, which would otherwise wait for an operator, and counts
        // how often it is asked.
        target.askPdfFileName = [&](QWidget *, const QString &) {
            ++asked;
            return dir.filePath(QStringLiteral("users")); // ".pdf" is added
        };
        int confirmed = 0;
        // Has to be set up before print(), which blocks for as long as the preview is open.
        test::whenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog &preview) {
            // focusWidget() is null while no window of the application is active, so the preview
            // is made active first.
            QApplication::setActiveWindow(&preview);
            QWidget *focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            // The pages have the focus, so Enter reaches them.
            EXPECT_TRUE(preview.findChild<QPrintPreviewWidget *>()->isAncestorOf(focus));
            QTest::keyClick(focus, k.key, k.modifiers);
        });
        // Nothing here closes the preview, so print() can return only because a successful print
        // ends it. The last callback is the question asked before printing; true lets it go ahead.
        EXPECT_TRUE(target.print(QStringLiteral("KVR Users"), nullptr, paintOnePage, [&](QPagedPaintDevice &) {
            ++confirmed;
            return true;
        }));
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(confirmed, 1);
        QFile pdf(dir.filePath(QStringLiteral("users.pdf")));
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        // The first five bytes of a PDF file, which show that something was really written and not
        // just an empty file created.
        EXPECT_TRUE(pdf.read(5) == "%PDF-");
    }
}

TEST(PreviewKeys, ACancelledFileNameOrARefusedQuestionPrintsNothing)
{
    // Each case stops at a different point: the first gives no name, the second gives one but
    // refuses the question.
    const struct {
        const char *name;
        bool giveName;
        bool confirm;
    } cases[] = {{"file name cancelled", false, true}, {"margin question answered No", true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QtPrintTarget target(true);
        const QString path = dir.filePath(QStringLiteral("events.pdf"));
        // An empty string is how a cancelled file name is reported.
        target.askPdfFileName = [&](QWidget *, const QString &) { return c.giveName ? path : QString(); };
        bool stayedOpen = false;
        test::whenModal<QPrintPreviewDialog>([&](QPrintPreviewDialog &preview) {
            QApplication::setActiveWindow(&preview);
            QTest::keyClick(&preview, Qt::Key_P, Qt::ControlModifier);
            // Read after the failed attempt and before Escape, since Escape closes the preview in
            // any case.
            stayedOpen = preview.isVisible();
            // Without this the preview would stay open and print() would never return.
            QTest::keyClick(&preview, Qt::Key_Escape);
        });
        EXPECT_FALSE(target.print(QStringLiteral("KVR Events"), nullptr, paintOnePage,
                                  [&](QPagedPaintDevice &) { return c.confirm; }));
        EXPECT_TRUE(stayedOpen);
        EXPECT_FALSE(QFile::exists(path));
    }
}

} // namespace
