#pragma once
#include <QPoint>
#include <QSize>

#include <array>

namespace kvr {

// Where the four buttons of the operators window (New, Edit, Delete, Close)
// stand in their panel: one centred row, or two centred pairs when the panel
// is 375 pixels wide or less.
struct OperatorButtonLayout {
    static constexpr int TwoRowWidth = 375;
    static constexpr int Gap = 19;
    static constexpr int Top = 8;
    static constexpr int SecondRowTop = 48;
    static constexpr int OneRowHeight = 41;
    static constexpr int TwoRowHeight = 81;

    std::array<QPoint, 4> positions; // New, Edit, Delete, Close
    int panelHeight = OneRowHeight;

    static OperatorButtonLayout place(int panelWidth, QSize button);
};

} // namespace kvr
