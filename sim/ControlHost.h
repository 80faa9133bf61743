#pragma once
#include <QString>

namespace kvr::sim {

// What the control channel needs from the running program beyond the
// device model: the line itself and the process.
class ControlHost {
public:
    virtual ~ControlHost() = default;
    // Pull the adapter out; back in after replugAfterMs (-1: stay out).
    virtual void unplug(int replugAfterMs) = 0;
    virtual bool replug(QString *error) = 0;
    virtual bool isPlugged() const = 0;
    virtual QString devicePath() const = 0;
    virtual QString linkPath() const = 0;
    // Bytes of answers still on their way out (paced, or waiting for a gap).
    virtual qsizetype queuedOutput() const = 0;
    virtual void quit() = 0;
};

} // namespace kvr::sim
