// The mouse interface: each query is a reading of its own moment.
#pragma once

#include <cstdint>

#include "ui/rect.h"

namespace vexilo {

struct MousePoint {
    uint16_t x, y;
};

bool mouseDriverPresent();
uint8_t mouseReset();  // number of buttons, 0 when no driver answers
void mouseShow();
void mouseHide();
uint16_t mouseX();
uint16_t mouseY();
MousePoint mousePosition();
bool leftPressed();
bool rightPressed();
uint16_t buttonState();
void mouseMoveTo(uint16_t x, uint16_t y);
bool mouseInRect(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
// The rule of mouseInRect (corners in either order, both bounds inclusive)
// for a position already read, so that a hit test and what is derived from
// the position share one reading.
bool pointInRect(MousePoint p, const Rect& r);

// Buttons and position of one and the same reading.
struct MouseReading {
    uint16_t buttons = 0;
    MousePoint at{};
};
MouseReading mouseReading();

// Presses since the last look, and where the held one began, are
// mouseButtons' (ui/button_tracker.h).

// A button already down when a screen is drawn belongs to the click that
// led there: from this call on it reads as up until it has been released,
// and nothing pressed before counts as a press.
void mouseMaskHeldButtons();

}  // namespace vexilo
