// The users window of the whole main window against the simulated logger: an
// edit goes out as command 17 and the controllers' answers come back as one
// error report, through the report the main window wires in.
#include "link/SimProcess.h"

#include "access/ui/ModalScript.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "common/FileDialogs.h"
#include "app/ui/TMainForm.h"
#include "site/ui/TDisplayUsersForm.h"
#include "site/ui/TEditUserForm.h"

#include "FakeMessageService.h"
#include "PumpUntil.h"
#include "ScriptedFileDialogs.h"
#include "site/SiteFixtures.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace kvr {
namespace {

TEST(UsersSim, EditWithTwoFailingControllersShowsOneReportNamingBoth)
{
    test::SimProcess sim;
    ASSERT_TRUE(sim.start({u"--no-pace"_s, u"--op-scale"_s, u"0"_s})) << qPrintable(sim.error());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile ini(dir.filePath(u"KVR.INI"_s));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Main]\r\nComPort=100\r\nAutoCheck=0\r\n[Ports]\r\nExtra=" + sim.linkPath().toLocal8Bit() + "\r\n");
    ini.close();

    AppState state;
    state.AppDir = dir.path() + u'/';
    auto site = std::make_unique<SiteData>();
    test::FakeMessageService messages;
    test::ScriptedFileDialogs dialogs;
    SystemClock clock;
    TMainForm form(MainContext{state, *site, messages, dialogs, clock});
    form.show();
    ASSERT_TRUE(test::pumpUntil([&] { return state.Online; }, 10000));

    // A two-door and a two-door series-3 controller; the logger says the
    // first is unplugged and the second failed in a way it does not name.
    site->Controllers[1].Type = 2;
    site->Controllers[1].Door1Name = u"Gate"_s;
    site->Controllers[1].Door2Name = u"Yard"_s;
    site->Controllers[4].Type = 6;
    site->Controllers[4].Door1Name = u"Lab"_s;
    site->Controllers[4].Door2Name = u"Store"_s;
    site->Users[3] = {u"Ann"_s, test::code(u"1234"_s), {0, 0x05, 0, 0, 0x01, 0, 0, 0}, 0};
    for (const QString &line : {u"ctrlstatus 2 235"_s, u"ctrlstatus 5 1"_s}) {
        QString failure;
        sim.command(line, &failure);
        ASSERT_TRUE(failure.isEmpty()) << qPrintable(failure);
    }
    messages.shown.clear(); // the start's own boxes (no data file yet)

    form.setCommandEnabled(MainCommand::DisplayUsers, true);
    test::whenModal<TDisplayUsersForm>([](TDisplayUsersForm &w) {
        w.selectSlot(3);
        test::whenModal<TEditUserForm>([](TEditUserForm &e) {
            e.UserName->setText(u"Anna"_s);
            e.UpdateControllersCheckBox->setChecked(true);
            e.OKButtonClick();
        });
        w.EditMenuItemClick();
        w.CloseButton->click();
    });
    form.DisplayUsersMenuItem->trigger();

    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].title, u"Calvex Event Logger Error"_s);
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Warning);
    EXPECT_EQ(messages.shown[0].text, u"Controller 2 (Gate + Yard) is disconnected or without power,\r"
                                      u"Controller 5 (Lab + Store) had an unknown error"_s);
    // A controller's failure is no communication error: the logger has the
    // user and so has the file.
    EXPECT_EQ(site->Users[3].Name, u"Anna"_s);
    EXPECT_TRUE(QFile::exists(dir.filePath(u"KVR.DAT"_s)));
    const QStringList users = sim.command(u"users"_s);
    EXPECT_TRUE(std::any_of(users.begin(), users.end(), [](const QString &l) { return l.contains(u"Anna"_s); }))
        << qPrintable(users.join(u'\n'));
}

} // namespace
} // namespace kvr
