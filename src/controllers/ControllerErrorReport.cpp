/*
 * Turns the status bytes of a controller reply into readable lines and shows them in a warning
 * box. build finds the status of each slot, lineFor adds the controller's number and door names,
 * and statusText supplies the reason. An empty report means there is nothing to show, so no box
 * appears.
 */
#include "controllers/ControllerErrorReport.h"

#include "common/MessageService.h"
#include "site/SiteData.h"

#include <QCursor>
#include <QGuiApplication>

namespace kvr {

QString ControllerErrorReport::statusText(uint8_t status)
{
    switch (status) {
    case 235:
        return QStringLiteral("is disconnected or without power");
    case 236:
        return QStringLiteral("is not set up");
    case 237:
        return QStringLiteral("has a Management Code error");
    case 239:
        return QStringLiteral("had a timeout error");
    default: // 238 and every status the logger does not document
        return QStringLiteral("had an unknown error");
    }
}

namespace {

// Slot 0 of type 2 with doors "Front" and "Back" and status 235 gives "Controller 1 (Front + Back)
// is disconnected or without power".
QString lineFor(const SiteData &site, int slot, uint8_t status)
{
    const ControllerStruct &c = site.Controllers[size_t(slot)];
    QString doors = c.Door1Name;
    if (c.Type == 2 || c.Type == 4 || c.Type == 6)
        doors += QStringLiteral(" + ") + c.Door2Name;
    return QStringLiteral("Controller %1 (").arg(slot + 1) + doors + QStringLiteral(") ") +
           ControllerErrorReport::statusText(status);
}

} // namespace

QString ControllerErrorReport::build(const SiteData &site, int index, QByteArrayView reply)
{
    // A reply for one slot has its status in byte 0, whatever the index. An empty reply yields no
    // report, just like status 0.
    if (index >= 0 && index < AllSlots) {
        if (reply.isEmpty() || static_cast<uint8_t>(reply[0]) == 0)
            return {};
        return lineFor(site, index, static_cast<uint8_t>(reply[0]));
    }
    if (index != AllSlots)
        return {};
    QString report;
    for (int slot = 0; slot < AllSlots; ++slot) {
        // The status of slot 2 is at byte 6; the two bytes after it are not looked at.
        const qsizetype at = qsizetype(slot) * EntrySize;
        // A reply cut short reports the controllers it holds.
        if (at >= reply.size())
            break;
        // The view holds char, which may be signed: without the cast 235 could read as -21 and
        // match no case.
        const auto status = static_cast<uint8_t>(reply[at]);
        if (status == 0)
            continue;
        if (!report.isEmpty())
            report += QStringLiteral(",\r");
        report += lineFor(site, slot, status);
    }
    return report;
}

bool ReportControllerErrors(MessageService &messages, const SiteData &site, int index, QByteArrayView reply)
{
    const QString report = ControllerErrorReport::build(site, index, reply);
    if (report.isEmpty())
        return false;
    // The box may come up while an operation shows the hourglass.
    const bool arrow = qGuiApp != nullptr;
    if (arrow)
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    messages.warning(ControllerErrorReport::Title, report);
    // Overrides form a stack, so removing the arrow brings back the hourglass that was set before.
    if (arrow)
        QGuiApplication::restoreOverrideCursor();
    return true;
}

} // namespace kvr
