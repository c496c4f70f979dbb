// The main screen and its command loop: the grid of icons above the menu
// bar, drawn whole or cell by cell; a key or a click gives the command
// letter, and the loop runs Delete, Undelete, Add blank and Save in its inner
// loop and the other commands after it, each followed by a full redraw.
// Quit ends commandLoop.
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
