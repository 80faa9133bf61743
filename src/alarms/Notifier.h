#pragma once
#include <QString>

namespace kvr {

// A desktop notification. It must return at once; where the desktop has
// no notification service, nothing happens.
class Notifier {
public:
    virtual ~Notifier() = default;
    virtual void notify(const QString &title, const QString &body) = 0;
};

} // namespace kvr
