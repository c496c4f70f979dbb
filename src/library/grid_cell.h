// One cell of the main screen's icon grid.
#pragma once

#include <cstdint>

namespace vexilo {

inline constexpr int GridColumns = 21;
inline constexpr int GridRows = 13;
inline constexpr int GridCells = GridColumns * GridRows;  // 273

int cellX(int32_t n);
int cellY(int32_t n);
void drawCell(int32_t n);

}  // namespace vexilo
