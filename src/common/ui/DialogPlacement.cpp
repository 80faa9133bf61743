#include "common/ui/DialogPlacement.h"

#include <QWidget>

#include <algorithm>

namespace kvr {

void centreOverOwner(QWidget *dialog, const QWidget *owner)
{
    if (!dialog || !owner)
        return;
    // A window given its size (the one it had when last closed) keeps it;
    // only one still at its default size is fitted to its contents.
    if (!dialog->testAttribute(Qt::WA_Resized))
        dialog->adjustSize();
    const QRect main = owner->window()->frameGeometry();
    const QSize size = dialog->frameGeometry().size();
    const int left = std::max(0, main.left() + (main.width() - size.width()) / 2);
    const int top = std::max(0, main.top() + (main.height() - size.height()) / 2);
    dialog->move(left, top);
}

} // namespace kvr
