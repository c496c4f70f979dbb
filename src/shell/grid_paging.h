// The main screen's grid as the user moves and clicks it: which icon a click
// selects, and where Page Up/Down, the arrows, Home, End and the wheel take
// the first shown icon. Where each cell lies is library/grid_view.h, which
// the cell drawing reads.
#pragma once

#include <cstdint>

#include "library/grid_view.h"
#include "ui/mouse.h"
#include "ui/rect.h"

namespace vexilo {

// A click here selects a cell. Each cell's click square lies one pixel left
// of and above its drawn square: (1, 1)-(630, 390).
inline constexpr Rect GridClickArea = {GridLeft, GridTop, GridLeft + GridColumns * IconSize - 1,
                                       GridTop + GridRows * IconSize - 1};

// The icon whose click square holds p, a point of GridClickArea.
int32_t iconAt(MousePoint p);

// The first shown icon after moving `rows` rows (negative: towards icon 1),
// never before icon 1 and never beyond the first icon of the last icon's
// row; always 1 while every icon fits the grid (count <= 273), unless the
// view was elsewhere already, when it can only go back.
int32_t scrolledFirst(int32_t first, int64_t rows, int32_t count);
// The first shown icon that makes the last icon's row the grid's last.
int32_t lastPageFirst(int32_t count);

}  // namespace vexilo
