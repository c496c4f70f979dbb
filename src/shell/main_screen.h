#pragma once

#include <cstdint>

namespace vexilo {

void redrawMainScreen();
// Shows the grid from icon `first` on, the first of a row, at the next
// redraw, which then clears the grid before it draws.
void moveView(int32_t first);
void commandLoop();
// Its own state as at program start: the view not moved, no button held.
void resetMainScreen();

}  // namespace vexilo
