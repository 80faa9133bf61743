// The Users menu through the real main window: the window opens from the
// menu item and from the toolbar button, over the site's users.
#include "access/ui/ModalScript.h"
#include "app/AppState.h"
#include "app/FileDialogs.h"
#include "app/ui/TMainForm.h"
#include "site/UsersModel.h"
#include "site/ui/TDisplayUsersForm.h"

#include "FakeMessageService.h"
#include "FixedClock.h"
#include "site/SiteFixtures.h"

#include <QAction>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

class NoDialogs : public FileDialogs {
public:
    QString getSaveFileName(const QString &, const QString &, const QStringList &, int &) override { return {}; }
    QString getOpenFileName(const QString &, const QString &, const QStringList &) override { return {}; }
};

TEST(UsersMainWindow, MenuItemAndToolbarButtonOpenTheUsersWindow)
{
    QTemporaryDir dir;
    AppState state;
    state.AppDir = dir.path() + u'/';
    auto site = std::make_unique<SiteData>();
    SiteDataFile::setDefaults(*site);
    site->Users[5] = {u"Ann"_s, test::code(u"1234"_s), {}, 0};
    test::FakeMessageService messages;
    NoDialogs dialogs;
    test::FixedClock clock{QDateTime(QDate(2026, 3, 7), QTime(10, 0), QTimeZone::utc()), QTimeZone::utc()};
    TMainForm form(MainContext{state, *site, messages, dialogs, clock});

    int opened = 0;
    auto look = [&](TDisplayUsersForm &w) {
        ++opened;
        EXPECT_EQ(w.model()->rowCount(), UserCount);
        EXPECT_EQ(w.model()->text(5, UsersModel::NameColumn), u"Ann"_s);
        w.selectSlot(5);
        w.resize(620, 400);
        w.CloseButton->click();
    };
    test::whenModal<TDisplayUsersForm>(look);
    form.DisplayUsersMenuItem->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(state.UsersWindow.Width, 620); // the geometry is kept for the next time
    form.UsersButton->setEnabled(true);
    test::whenModal<TDisplayUsersForm>(look);
    form.UsersButton->click();
    EXPECT_EQ(opened, 2);
}

} // namespace
} // namespace kvr
