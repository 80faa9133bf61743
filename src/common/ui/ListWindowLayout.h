#pragma once
#include <QSize>

namespace kvr {

// The list windows (users, controllers, operators) share the look of their
// button row at the bottom.
inline constexpr QSize ListButtonSize(75, 25);
inline constexpr int ListButtonPanelHeight = 41;

} // namespace kvr
