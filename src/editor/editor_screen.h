// The editor's fixed screen: command column, palette, colour boxes and the
// position readout. Absolute screen coordinates throughout.
#pragma once

#include <cstdint>

namespace vexilo {

inline constexpr int LeftBoxTop = 200;
inline constexpr int RightBoxTop = 300;

// The viewport back to the whole screen, clipping on.
void fullScreen();
// The rectangle cleared through a viewport of its own; then the whole
// screen is the viewport again.
void clearArea(int x1, int y1, int x2, int y2);

// Everything but the grid and the two colour boxes, in its drawing order.
void drawEditorLayout();
// The box (510, top)-(560, top + 50) showing slot (0..15 or ClearPixel),
// outlined in the current drawing colour.
void drawColourBox(int top, uint8_t slot);
// "X=7, Y=12" at the top of the screen, in the current drawing colour.
void showPosition(int x, int y);

}  // namespace vexilo
