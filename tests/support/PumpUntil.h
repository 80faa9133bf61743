#pragma once
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace kvr::test {

// Runs the event loop until `done` says so or `ms` milliseconds have gone;
// true when it was done.
inline bool pumpUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace kvr::test
