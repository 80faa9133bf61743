#pragma once
#include "alarms/Notifier.h"

namespace kvr {

// The freedesktop notification service on the session bus. The call is
// sent without waiting for its answer; without a session bus or without
// the service the notification is quietly dropped.
class DbusNotifier final : public Notifier {
public:
    void notify(const QString &title, const QString &body) override;
};

} // namespace kvr
