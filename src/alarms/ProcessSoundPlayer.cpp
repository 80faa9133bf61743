/*
 * Starts the sound command as a detached process and returns without waiting for it to end.
 */
#include "alarms/ProcessSoundPlayer.h"

#include <QProcess>

namespace kvr {

void ProcessSoundPlayer::play()
{
    QStringList args = QProcess::splitCommand(m_command);
    if (args.isEmpty())
        return;
    const QString program = args.takeFirst();
    (void)QProcess::startDetached(program, args);
}

} // namespace kvr
