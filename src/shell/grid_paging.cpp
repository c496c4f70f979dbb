#include "shell/grid_paging.h"

#include <algorithm>

namespace vexilo {
namespace {

// The first icon of the last icon's row; 1 for an empty library.
int32_t lastRowFirst(int32_t count) { return count < 1 ? 1 : gridRowOf(count) * GridColumns + 1; }

}  // namespace

int32_t iconAt(MousePoint p) {
    return firstShownIcon + (p.x - GridLeft) / IconSize + ((p.y - GridTop) / IconSize) * GridColumns;
}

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
