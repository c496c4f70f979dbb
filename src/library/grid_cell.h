// One cell of the main screen's icon grid.
#pragma once

#include <cstdint>

#include "library/grid_view.h"

namespace vexilo {

void drawCell(int32_t n);

}  // namespace vexilo
