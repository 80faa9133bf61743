#pragma once
#include <QWidget>

#include <algorithm>

namespace kvr {

// Dialogs open centred over the main window, never off the top or left
// edge of the screen.
inline void centreOverOwner(QWidget *dialog)
{
    const QWidget *owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!owner)
        return;
    const QRect area = owner->frameGeometry();
    const QSize size = dialog->frameGeometry().size();
    dialog->move(std::max(0, area.left() + (area.width() - size.width()) / 2),
                 std::max(0, area.top() + (area.height() - size.height()) / 2));
}

} // namespace kvr
