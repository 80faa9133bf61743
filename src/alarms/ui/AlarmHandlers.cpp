/*
 * Connects the alarm store, the monitor and the list model with the windows and menu clicks. A
 * change in the monitor comes back as alarmsChanged, which reloads the model and passes the new
 * count on. applySettings runs at the start and again after the settings dialog is accepted; it
 * hands the monitor plain pointers to actions that are either owned here or given in the hooks.
 */
#include "alarms/ui/AlarmHandlers.h"

#include "alarms/AlarmListModel.h"
#include "alarms/AlarmStore.h"
#include "alarms/DbusNotifier.h"
#include "alarms/ProcessMailSender.h"
#include "alarms/ProcessSoundPlayer.h"
#include "alarms/ui/BeepSoundPlayer.h"
#include "alarms/ui/TAlarmListForm.h"
#include "alarms/ui/TAlarmSettingsForm.h"
#include "common/AppState.h"
#include "common/Clock.h"
#include "common/ColourRef.h"
#include "common/FileDialogs.h"
#include "common/FileOps.h"
#include "common/IniFile.h"
#include "common/MessageService.h"
#include "history/EventListSave.h"
#include "printing/ListPrintout.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kvr {

AlarmHandlers::AlarmHandlers(Context context, Hooks hooks) : m_ctx(context), m_hooks(std::move(hooks))
{
    m_store = std::make_unique<AlarmStore>([this] { return m_ctx.state.AppDir; }, FileOps::system());
    if (!m_store->load())
        qWarning("The alarm file %s could not be read", qPrintable(m_store->path()));
    const AlarmSettings settings = AlarmSettings::read(m_ctx.ini);
    // Built without actions, because applySettings needs an existing monitor to pass them to.
    m_monitor = std::make_unique<AlarmMonitor>(settings, *m_store, AlarmMonitor::Actions{}, m_ctx.clock);
    applySettings(settings);
    m_model = std::make_unique<AlarmListModel>(*m_store, m_ctx.clock.zone());
    connect(m_monitor.get(), &AlarmMonitor::alarmsChanged, this, [this] {
        m_model->reload();
        Q_EMIT unacknowledgedChanged(m_monitor->unacknowledgedCount());
    });
    // Shown once per alarm, without stopping anything.
    connect(m_monitor.get(), &AlarmMonitor::mailFailed, this, [this](qint64, const QString &message) {
        m_ctx.messages.notice({u"Alarm Mail"_s, message, MsgIcon::Warning, MsgOk, MsgOk});
    });
}

AlarmHandlers::~AlarmHandlers()
{
    // The window is a child of the dialog parent but uses m_model, so it has to go before the
    // members do. m_list is null when it was closed already.
    delete m_list;
}

TAlarmListForm *AlarmHandlers::listWindow() const
{
    return m_list;
}

void AlarmHandlers::applySettings(const AlarmSettings &settings)
{
    m_monitor->setSettings(settings);
    AlarmMonitor::Actions actions{m_hooks.notifier, m_hooks.sound, m_hooks.mail};
    if (!actions.notifier) {
        // The notifier depends on no setting, so one is kept for good, while sound and mail are
        // made anew each time.
        if (!m_ownNotifier)
            m_ownNotifier = std::make_unique<DbusNotifier>();
        actions.notifier = m_ownNotifier.get();
    }
    if (!actions.sound) {
        if (settings.SoundCommand.isEmpty())
            m_ownSound = std::make_unique<BeepSoundPlayer>();
        else
            m_ownSound = std::make_unique<ProcessSoundPlayer>(settings.SoundCommand);
        actions.sound = m_ownSound.get();
    }
    if (!actions.mail) {
        // A sender with a mail still on its way is kept (until these handlers
        // go), so that mail can end and be answered.
        if (auto *old = dynamic_cast<ProcessMailSender *>(m_ownMail.get())) {
            (void)m_ownMail.release();
            // Ownership moves from the unique_ptr to the QObject parent; the release comes first
            // so that the assignment below does not delete the sender.
            old->setParent(this);
            // Mail processes are children of their sender, so without children none is running and
            // the sender can go.
            if (old->findChildren<QObject *>().isEmpty())
                old->deleteLater();
        }
        m_ownMail = std::make_unique<ProcessMailSender>(settings.MailCommand);
        actions.mail = m_ownMail.get();
    }
    // Until this call the monitor may still hold pointers to the replaced sound player and sender,
    // so it must not act in between.
    m_monitor->setActions(actions);
}

void AlarmHandlers::AlarmSettingsMenuItemClick()
{
    TAlarmSettingsForm form(&m_ctx.messages, m_ctx.dialogParent);
    form.setSettings(m_monitor->settings());
    connect(&form, &TAlarmSettingsForm::helpRequested, &form, [this, &form] {
        if (m_hooks.showHelp)
            m_hooks.showHelp(&form);
    });
    if (form.exec() != QDialog::Accepted)
        return;
    const AlarmSettings settings = form.settings();
    settings.write(m_ctx.ini);
    applySettings(settings);
}

void AlarmHandlers::AlarmsMenuItemClick()
{
    // There is one list at most. WA_DeleteOnClose destroys it on closing and the QPointer then
    // turns null, so the next click builds a new one.
    if (m_list) {
        m_list->show();
        m_list->raise();
        m_list->activateWindow();
        return;
    }
    m_store->refresh();
    m_model->setAlarmColour(colourFromRef(m_ctx.state.Colours[AlarmColour]));
    m_model->reload();
    m_list = new TAlarmListForm(*m_model, m_ctx.dialogParent);
    m_list->setAttribute(Qt::WA_DeleteOnClose);
    TAlarmListForm *w = m_list;
    // With w as the context these connections end with the window, so the captured pointer is not
    // used after it.
    connect(w->AcknowledgeButton, &QPushButton::clicked, w, [this, w] { acknowledge(w->chosenIds()); });
    connect(w->AcknowledgeAllButton, &QPushButton::clicked, w,
            [this] { acknowledge(m_model->unacknowledgedIds()); });
    connect(w->PrintButton, &QPushButton::clicked, w, [this, w] {
        if (m_hooks.printList)
            m_hooks.printList(m_model->printout(u"Alarms"_s), w);
    });
    connect(w->ExportCsvButton, &QPushButton::clicked, w, [this] { exportCsv(); });
    if (m_model->rowCount() > 0)
        w->AlarmList->setCurrentIndex(m_model->index(0, 0));
    w->show();
}

void AlarmHandlers::acknowledge(const QList<qint64> &ids)
{
    const QString name = m_hooks.operatorName ? m_hooks.operatorName() : QString();
    // Comes before the check of the ids, so the hint to log in appears even with nothing chosen. A
    // hook that was not given counts as nobody logged in.
    if (name.isEmpty()) {
        m_ctx.messages.warning(u"Alarms"_s, u"Log in to acknowledge alarms."_s);
        return;
    }
    if (ids.isEmpty())
        return;
    const QString remark = m_list ? m_list->RemarkEdit->text().trimmed() : QString();
    // When the monitor reports no success, the remark stays in the box for another try.
    if (m_monitor->acknowledge(ids, name, remark) && m_list)
        m_list->RemarkEdit->clear();
}

void AlarmHandlers::exportCsv()
{
    int filterIndex = 0;
    QString path =
        m_ctx.fileDialogs.getSaveFileName(u"Export Alarms"_s, m_ctx.state.EventsSavePath,
                                          EventListSave::filters(EventListSave::Format::Csv), filterIndex);
    if (path.isEmpty())
        return;
    path = EventListSave::withExtension(path, filterIndex, EventListSave::Format::Csv);
    // QSaveFile replaces the target only at commit, so an export that fails before that leaves an
    // existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !m_model->writeCsv(file) || !file.commit())
        m_ctx.messages.error(u"Export Alarms"_s, u"The file %1 could not be written."_s.arg(path));
}

} // namespace kvr
