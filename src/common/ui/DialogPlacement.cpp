#include "common/ui/DialogPlacement.h"

#include <QWidget>

#include <algorithm>

namespace kvr {

void centreOverOwner(QWidget *dialog, const QWidget *owner)
{
    if (!dialog || !owner)
        return;
    dialog->adjustSize();
    const QRect main = owner->window()->frameGeometry();
    const QSize size = dialog->frameGeometry().size();
    const int left = std::max(0, main.left() + (main.width() - size.width()) / 2);
    const int top = std::max(0, main.top() + (main.height() - size.height()) / 2);
    dialog->move(left, top);
}

} // namespace kvr
