// Where the main screen's grid puts each icon's cell, as drawCell draws it:
// 273 cells, 21 to a row, from the first shown icon on, which is always the
// first of a row (1, 22, 43, ...). How the user moves that first icon and
// which icon a click selects belong to the main screen (shell/grid_paging.h).
#pragma once

#include <cstdint>

#include "library/icon_record.h"

namespace vexilo {

inline constexpr int GridColumns = 21;
inline constexpr int GridRows = 13;
inline constexpr int GridCells = GridColumns * GridRows;  // 273

// The first cell's origin; a cell's drawn square is its origin + 1 .. + 30
// on both axes, so neighbouring cells leave no gap.
inline constexpr int GridLeft = 1;
inline constexpr int GridTop = 1;
extern int32_t firstShownIcon;
void resetGridView();  // icon 1 first, as at program start

// The origin of icon n's cell (n >= 1), counted from the first shown icon:
// icons after the page fall below the grid, icons before it above the screen.
int cellX(int32_t n);
int cellY(int32_t n);
// Whether icon n's cell lies at least partly on the screen: never an icon
// before the first shown one.
bool cellOnScreen(int32_t n);
// The row of icon n (n >= 1) from the library's first row, 0.
constexpr int32_t gridRowOf(int32_t n) { return (n - 1) / GridColumns; }

}  // namespace vexilo
