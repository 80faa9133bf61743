#pragma once
class QWidget;

namespace kvr {

// Dialogs open centred over the main window, never above or left of the
// screen's origin.
void centreOverOwner(QWidget *dialog, const QWidget *owner);

} // namespace kvr
