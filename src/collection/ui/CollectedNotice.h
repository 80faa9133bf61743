#pragma once
#include <functional>

class QMessageBox;
class QWidget;

namespace kvr {

class CollectedSummary;

// Tells the operator at the window's start what the unattended collector
// filed while no window was open, in a box that blocks nothing: Enter opens
// those events in the events window, Escape closes it.
class CollectedNotice {
public:
    static QMessageBox *show(QWidget *parent, const CollectedSummary &summary,
                             std::function<void()> showEvents);
};

} // namespace kvr
