#include "library/grid_view.h"

#include <algorithm>

#include "library/icon_record.h"

namespace vexilo {
namespace {

int32_t rowOf(int32_t n) { return (n - 1) / GridColumns; }

// The first icon of the last icon's row; 1 for an empty library.
int32_t lastRowFirst(int32_t count) { return count < 1 ? 1 : rowOf(count) * GridColumns + 1; }

constexpr int ScreenRows = 16;  // rows of cells that reach into 480 lines
// Rows further off than this are far off the screen whatever the number;
// the bound keeps the pixel arithmetic of huge libraries from overflowing.
constexpr int32_t FarRows = 1000;

}  // namespace

int32_t firstShownIcon = 1;

void resetGridView() { firstShownIcon = 1; }

int32_t iconAt(MousePoint p) {
    return firstShownIcon + (p.x - GridLeft) / IconSize + ((p.y - GridTop) / IconSize) * GridColumns;
}

int cellX(int32_t n) { return ((n - 1) % GridColumns) * IconSize + GridLeft; }

int cellY(int32_t n) {
    const int32_t rows = std::clamp(rowOf(n) - rowOf(firstShownIcon), -FarRows, FarRows);
    return rows * IconSize + GridTop;
}

bool cellOnScreen(int32_t n) { return n >= firstShownIcon && rowOf(n) - rowOf(firstShownIcon) < ScreenRows; }

int32_t scrolledFirst(int32_t first, int64_t rows, int32_t count) {
    // While every icon fits the grid never moves: only a larger library has
    // anywhere to go.
    const int32_t farthest = count <= GridCells ? 1 : lastRowFirst(count);
    const int64_t last = std::max(farthest, first);
    const int64_t moved = static_cast<int64_t>(first) + rows * GridColumns;
    return static_cast<int32_t>(std::clamp<int64_t>(moved, 1, last));
}

int32_t lastPageFirst(int32_t count) { return std::max(1, lastRowFirst(count) - (GridRows - 1) * GridColumns); }

}  // namespace vexilo
