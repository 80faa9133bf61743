#pragma once
#include <QWidget>

namespace kvr {

// Dialogs open centred over the main window, never past its top or left
// screen edge.
inline void centreOver(QWidget &dialog, const QWidget &main)
{
    dialog.adjustSize();
    const QRect m = main.frameGeometry();
    const int left = m.left() + (m.width() - dialog.width()) / 2;
    const int top = m.top() + (m.height() - dialog.height()) / 2;
    dialog.move(qMax(0, left), qMax(0, top));
}

} // namespace kvr
