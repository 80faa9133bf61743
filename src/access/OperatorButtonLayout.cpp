/*
 * Computes button positions and panel height from the panel width and one button size shared by
 * all four buttons.
 */
#include "access/OperatorButtonLayout.h"

namespace kvr {

OperatorButtonLayout OperatorButtonLayout::place(int panelWidth, QSize button)
{
    OperatorButtonLayout layout;
    const int w = button.width();
    if (panelWidth <= TwoRowWidth) {
        const int left = (panelWidth - (2 * w + Gap)) / 2;
        const int right = left + w + Gap;
        layout.positions = {QPoint(left, Top), QPoint(right, Top), QPoint(left, SecondRowTop),
                            QPoint(right, SecondRowTop)};
        layout.panelHeight = TwoRowHeight;
    } else {
        // With a panel of 400 and buttons 75 wide, the row takes 357, so x starts at 21 and
        // continues at 115, 209 and 303.
        int x = (panelWidth - (4 * w + 3 * Gap)) / 2;
        for (QPoint &p : layout.positions) {
            p = QPoint(x, Top);
            x += w + Gap;
        }
        layout.panelHeight = OneRowHeight;
    }
    return layout;
}

} // namespace kvr
