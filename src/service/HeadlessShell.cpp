/*
 * Runs pending Qt events, so timers and sockets are served during waits.
 */
#include "service/HeadlessShell.h"

#include <QCoreApplication>

namespace kvr {

void HeadlessShell::processEvents()
{
    QCoreApplication::processEvents();
}

} // namespace kvr
