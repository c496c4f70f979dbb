// Which icons the main screen's grid shows and where each icon's cell lies.
// The grid shows 273 icons from the first shown icon on, which is always
// the first of a row (1, 22, 43, ...); a cell's place is counted from it.
#pragma once

#include <cstdint>

#include "library/icon_record.h"
#include "ui/mouse.h"
#include "ui/rect.h"

namespace vexilo {

inline constexpr int GridColumns = 21;
inline constexpr int GridRows = 13;
inline constexpr int GridCells = GridColumns * GridRows;  // 273

// The first cell's origin; a cell's drawn square is its origin + 1 .. + 30
// on both axes, so neighbouring cells leave no gap.
inline constexpr int GridLeft = 1;
inline constexpr int GridTop = 1;
// A click here selects a cell. Each cell's click square lies one pixel left
// of and above its drawn square: (1, 1)-(630, 390).
inline constexpr Rect GridClickArea = {GridLeft, GridTop, GridLeft + GridColumns * IconSize - 1,
                                       GridTop + GridRows * IconSize - 1};

extern int32_t firstShownIcon;
void resetGridView();  // icon 1 first, as at program start

// The icon whose click square holds p, a point of GridClickArea.
int32_t iconAt(MousePoint p);

// The origin of icon n's cell (n >= 1), counted from the first shown icon:
// icons after the page fall below the grid, icons before it above the screen.
int cellX(int32_t n);
int cellY(int32_t n);
// Whether icon n's cell lies at least partly on the screen: never an icon
// before the first shown one.
bool cellOnScreen(int32_t n);

// The first shown icon after moving `rows` rows (negative: towards icon 1),
// never before icon 1 and never beyond the first icon of the last icon's
// row; always 1 while every icon fits the grid (count <= 273), unless the
// view was elsewhere already, when it can only go back.
int32_t scrolledFirst(int32_t first, int64_t rows, int32_t count);
// The first shown icon that makes the last icon's row the grid's last.
int32_t lastPageFirst(int32_t count);

}  // namespace vexilo
