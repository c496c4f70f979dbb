// The graphics library's shared state, for its own translation units only.
#pragma once

#include <array>
#include <cstdint>

#include "ui/graph/graph.h"
#include "ui/rect.h"

namespace vexilo::graph_state {

// Rectangles here are in absolute screen coordinates; an empty one is a
// viewport wholly off the screen.
using vexilo::Rect;

extern uint8_t screen[ScreenHeight][ScreenWidth];
extern std::array<Rgb6, 16> registers;

// Origin of viewport-relative coordinates; int64 so that origin plus any int
// argument cannot overflow.
extern int64_t originX, originY;
extern Rect viewRect;  // the viewport's visible part, cleared by ClearViewPort
extern Rect clipRect;  // where drawing may land: viewRect, or the screen without clipping

extern uint8_t currentColour;
extern FillPattern fillPattern;
extern uint8_t fillColour;
extern int result;
extern bool dirty;
// Whether slot-mapped pixel blocks may use the processor's byte shuffle
// where it has one; tests turn it off to compare with the plain loop.
extern bool shuffledBlocks;

inline constexpr Rect ScreenRect = {0, 0, ScreenWidth - 1, ScreenHeight - 1};

// The default state of the drawing parameters (colour, viewport, fill).
void resetDrawingState();

// Line in the current colour between absolute screen points, clipped.
void drawLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2);

}  // namespace vexilo::graph_state
