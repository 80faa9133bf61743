// The Users menu through the real main window: the window opens from the
// menu item and from the toolbar button, over the site's users; its File
// menu reaches the main window's printing.
#include "access/ui/ModalScript.h"
#include "common/AppState.h"
#include "common/FileDialogs.h"
#include "app/ui/TMainForm.h"
#include "printing/ui/TPrintListForm.h"
#include "site/UsersModel.h"
#include "site/ui/TDisplayUsersForm.h"

#include "FakeMessageService.h"
#include "ScriptedFileDialogs.h"
#include "FixedClock.h"
#include "site/SiteFixtures.h"

#include <QAction>
#include <QCheckBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

TEST(UsersMainWindow, MenuItemAndToolbarButtonOpenTheUsersWindow)
{
    QTemporaryDir dir;
    AppState state;
    state.AppDir = dir.path() + u'/';
    auto site = std::make_unique<SiteData>();
    SiteDataFile::setDefaults(*site);
    site->Users[5] = {u"Ann"_s, test::code(u"1234"_s), {}, 0};
    test::FakeMessageService messages;
    test::ScriptedFileDialogs dialogs;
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
    // The menu item and the toolbar button are one command, usable from level 2.
    form.setCommandEnabled(MainCommand::DisplayUsers, true);
    test::whenModal<TDisplayUsersForm>(look);
    form.DisplayUsersMenuItem->trigger();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(state.UsersWindow.Width, 620); // the geometry is kept for the next time
    test::whenModal<TDisplayUsersForm>(look);
    form.UsersButton->click();
    EXPECT_EQ(opened, 2);
}

// "Print Users" opens the print options with the user options; "Printer
// Setup" the printer setup dialog of the printer every list prints on.
TEST(UsersMainWindow, PrintUsersAndPrinterSetupReachThePrinting)
{
    QTemporaryDir dir;
    AppState state;
    state.AppDir = dir.path() + u'/';
    auto site = std::make_unique<SiteData>();
    SiteDataFile::setDefaults(*site);
    test::FakeMessageService messages;
    test::ScriptedFileDialogs dialogs;
    test::FixedClock clock{QDateTime(QDate(2026, 3, 7), QTime(10, 0), QTimeZone::utc()), QTimeZone::utc()};
    TMainForm form(MainContext{state, *site, messages, dialogs, clock});
    form.setCommandEnabled(MainCommand::DisplayUsers, true);

    QString printCaption;
    bool userOptionsShown = false;
    QString setupTitle;
    test::whenModal<TDisplayUsersForm>([&](TDisplayUsersForm &w) {
        test::whenModal<TPrintListForm>([&](TPrintListForm &d) {
            printCaption = d.windowTitle();
            userOptionsShown = !d.PrintUserCodesCheckBox->isHidden() && !d.PrintBlankUsersCheckBox->isHidden();
            d.reject();
        });
        w.PrintMenuItem->trigger();
        test::whenModal<QPrintDialog>([&](QPrintDialog &d) {
            setupTitle = d.windowTitle();
            d.reject();
        });
        w.PrinterSetupMenuItem->trigger();
        w.CloseButton->click();
    });
    form.DisplayUsersMenuItem->trigger();
    EXPECT_EQ(printCaption, u"Print Users"_s);
    EXPECT_TRUE(userOptionsShown);
    EXPECT_EQ(setupTitle, u"Printer Setup"_s);
}

} // namespace
} // namespace kvr
