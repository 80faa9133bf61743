#pragma once

class QWidget;

namespace kvr {

// Puts a dialog in the middle of its owner window, never above or left of the
// screen's origin.
void centreOverOwner(QWidget *dialog, const QWidget *owner);

} // namespace kvr
