#include "library/grid_view.h"

#include <algorithm>

#include "library/icon_record.h"

namespace vexilo {
namespace {

constexpr int ScreenRows = 16;  // rows of cells that reach into 480 lines
// Rows further off than this are far off the screen whatever the number;
// the bound keeps the pixel arithmetic of huge libraries from overflowing.
constexpr int32_t FarRows = 1000;

}  // namespace

int32_t firstShownIcon = 1;

void resetGridView() { firstShownIcon = 1; }

int cellX(int32_t n) { return ((n - 1) % GridColumns) * IconSize + GridLeft; }

int cellY(int32_t n) {
    const int32_t rows = std::clamp(gridRowOf(n) - gridRowOf(firstShownIcon), -FarRows, FarRows);
    return rows * IconSize + GridTop;
}

bool cellOnScreen(int32_t n) { return n >= firstShownIcon && gridRowOf(n) - gridRowOf(firstShownIcon) < ScreenRows; }

}  // namespace vexilo
