// The editor's fixed screen: command column, palette, colour boxes and the
// position readout, drawn where editor_layout.h puts them.
#pragma once

#include <cstdint>

#include "editor/editor_layout.h"

namespace vexilo {

// Everything but the grid and the two colour boxes, in its drawing order.
void drawEditorLayout();
// The box colourBoxRect(top) showing slot (0..15 or ClearPixel), outlined
// in the current drawing colour.
void drawColourBox(int top, uint8_t slot);
// "X=7, Y=12" at the top of the screen, in the current drawing colour.
void showPosition(int x, int y);

}  // namespace vexilo
