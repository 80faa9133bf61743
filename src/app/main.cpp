// Process entry: one instance at a time, then the main window.
#include "app/SingleInstance.h"
#include "app/ui/Application.h"
#include "app/ui/TMainForm.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "common/DataFolder.h"
#include "common/FolderLock.h"
#include "common/ui/QtFileDialogs.h"
#include "common/ui/QtMessageService.h"
#include "service/Handover.h"
#include "site/SiteData.h"

#include <QApplication>

using namespace kvr;

// Settles the data folder, then the instance lock on it, and only then builds the records and the
// window, so a start that loses the lock never opens the folder's files through the main window.
int main(int argc, char **argv)
{
    Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Calvex Event Logger Software"));
    QApplication::setApplicationDisplayName(QStringLiteral("Calvex Event Logger Software"));

    QtMessageService messages;
    // The folder of KVR.INI, KVR.DAT and the logs, guarded by the instance lock.
    DataFolder::Choice folder = DataFolder::choose(DataFolder::systemInputs());
    if (!DataFolder::prepare(folder)) {
        messages.error(QStringLiteral("Error"), folder.problem);
        return 1;
    }
    const QString appDir = folder.path;
    // Declared before the form and so destroyed after it: the lock is held until the window is
    // completely gone.
    SingleInstance instance(QString::fromLatin1(FolderLock::Key), appDir);
    // The unattended collector on this folder hands it over.
    instance.setReleaseRequest([&appDir](const std::function<bool()> &takeOver) {
        // Runs inside start(), only when the lock is taken and nobody answers on the socket.
        // takeOver tries the lock again.
        return Handover::askToRelease(appDir, takeOver);
    });
    switch (instance.start()) {
    case SingleInstance::Outcome::First:
        break;
    case SingleInstance::Outcome::ActivatedOther:
        return 0;
    case SingleInstance::Outcome::OtherUnreachable:
        messages.error(QStringLiteral("Error"),
                       QStringLiteral("The Calvex Event Logger Software is already "
                                      "running.\r\n\nOnly one instance is allowed."));
        return 0;
    }

    // The two global records live from before the window until after it.
    static AppState state;
    static SiteData site;
    // Must be set before the form is built, as the path of the settings file is made from it.
    state.AppDir = appDir;
    // The search period starts out as the whole of today, 00:00 to 23:59.
    state.SearchFrom = QDateTime(QDate::currentDate(), QTime(0, 0));
    state.SearchTo = QDateTime(QDate::currentDate(), QTime(23, 59));

    QtFileDialogs fileDialogs;
    SystemClock clock;
    int result = 0;
    {
        // The inner block ends the form before main returns, while the services it refers to still
        // exist.
        TMainForm form(MainContext{state, site, messages, fileDialogs, clock});
        messages.setParent(&form);
        fileDialogs.setParent(&form);
        app.setMessageService(&messages);
        QObject::connect(&instance, &SingleInstance::activationRequested, &form,
                         [&form] { form.bringToFront(); });
        form.show();
        result = QApplication::exec();
        // From here an escaped exception is only written to the debug output, since the window is
        // about to go.
        app.setMessageService(nullptr);
        // messages outlives the form and must not keep pointing at it.
        messages.setParent(nullptr);
    }
    return result;
}
