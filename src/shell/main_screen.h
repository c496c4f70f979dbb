#pragma once

#include <cstdint>

namespace vexilo {

void redrawMainScreen();
// Shows the grid from icon `first` on, the first of a row, at the next
// redraw, which then clears the grid before it draws.
void moveView(int32_t first);
void commandLoop();

}  // namespace vexilo
