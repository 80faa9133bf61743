// Notices come up without waiting for anyone: one window per message,
// brought up again with a count, never stacked.
#include "common/ui/QtMessageService.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kvr;

namespace {

// Passes over hidden windows and top-level widgets of other kinds, such as the test's plain owner,
// so the size of the list is the number of message boxes the user can see.
QList<QMessageBox *> visibleBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
            boxes.append(box);
    return boxes;
}

TEST(Notices, OneWindowPerMessageWithACountAndNoneModal)
{
    QWidget owner;
    owner.show();
    QtMessageService messages;
    messages.setParent(&owner);
    // The text carries a \r on purpose: the window is expected to show it as \n, while the request
    // itself stays as given.
    const MessageRequest users{QStringLiteral("Error"), QStringLiteral("Users\rnot received."), MsgIcon::Error,
                               MsgOk, MsgOk};
    const MessageRequest file{QStringLiteral("Error"), QStringLiteral("File"), MsgIcon::Error, MsgOk, MsgOk};

    messages.notice(users); // returns at once: nothing to click
    ASSERT_EQ(visibleBoxes().size(), 1);
    QMessageBox *box = visibleBoxes().front();
    EXPECT_EQ(box->windowModality(), Qt::NonModal);
    EXPECT_EQ(box->text(), QStringLiteral("Users\nnot received."));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);

    for (int i = 0; i < 9; ++i)
        messages.notice(users);
    // One notice before the loop and nine in it give the 10 in the text. It is read through the
    // same box pointer, so the count has to land in the window already open.
    ASSERT_EQ(visibleBoxes().size(), 1);
    EXPECT_TRUE(box->text().startsWith(QStringLiteral("Users\nnot received.\n\n(10 times, the last at ")))
        << box->text().toStdString();

    messages.notice(file);
    EXPECT_EQ(visibleBoxes().size(), 2);

    // Closed, it comes back fresh the next time.
    box->close();
    // Deferred deletions wait for an event loop and none runs here, so they are delivered by hand.
    // The box pointer is not used after this, as its window may be gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    messages.notice(users);
    // The file window was never closed, so it and the fresh users window make two.
    ASSERT_EQ(visibleBoxes().size(), 2);
    for (QMessageBox *b : visibleBoxes())
        EXPECT_FALSE(b->text().contains(QStringLiteral("times"))) << b->text().toStdString();
}

TEST(Notices, ErrorsInsideANoticeScopeAreNotices)
{
    // Stands in at the two ends a message can take, a box or a notice, and counts them; error,
    // warning and askYesNo are the base class's own and must route to one of the two.
    struct Recording : MessageService {
        MsgButton show(const MessageRequest &) override
        {
            ++boxes;
            return MsgOk;
        }
        void notice(const MessageRequest &) override { ++notices; }
        int boxes = 0;
        int notices = 0;
    } messages;
    messages.error(QStringLiteral("Error"), QStringLiteral("a"));
    {
        // Works by lifetime: notices are in force until the closing brace destroys it, so the
        // warning after the block is a box again.
        const MessageService::NoticeScope scope(messages);
        messages.error(QStringLiteral("Error"), QStringLiteral("b"));
        messages.warning(QStringLiteral("Warning"), QStringLiteral("c"));
        // A question needs its answer: it stays a box.
        messages.askYesNo(QStringLiteral("Q"), QStringLiteral("d"), MsgIcon::Question, false);
    }
    messages.warning(QStringLiteral("Warning"), QStringLiteral("e"));
    // Messages b and c came as notices; a, d and e came as boxes.
    EXPECT_EQ(messages.notices, 2);
    EXPECT_EQ(messages.boxes, 3);
}

} // namespace
