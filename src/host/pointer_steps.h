// A pointer that jumped far in one event reaches the program in steps, so
// that a fast drag paints every editor cell it crosses.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace vexilo {

// At most this many screen pixels a step on each axis: less than an editor
// cell.
inline constexpr int PointerStep = 4;

// Moves the mouse one step toward (x, y); false once it is there.
bool stepPointerToward(MouseState& mouse, uint16_t x, uint16_t y);

}  // namespace vexilo
