// The mouse interface over the host's input (host/host_input.h). The
// waiting loops read the mouse with buttonState: each reading takes the
// next press, release or pixel of a drag, so that every press is seen down
// by one reading and its release by a later one, however quick the click.
// The other queries tell what that reading left (its buttons, its
// position) and take nothing, so that a position read between a reading and
// the next cannot swallow a release.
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
// The reading: polls, takes the next transition, returns the button word.
uint16_t buttonState();
// Of the last reading; no poll.
uint16_t mouseX();
uint16_t mouseY();
MousePoint mousePosition();
bool leftPressed();
bool rightPressed();
void mouseMoveTo(uint16_t x, uint16_t y);
bool mouseInRect(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2);
// The rule of mouseInRect (corners in either order, both bounds inclusive)
// for a position already read, so that a hit test and what is derived from
// the position share one reading.
bool pointInRect(MousePoint p, const Rect& r);

// Of the buttons of the last reading, those that went down since the
// reading before: a press, where the others are held.
uint16_t mousePressedAtReading();
// Whether a press waits for the next reading (it stops the main screen's
// redraw); nothing is taken.
bool mousePressWaiting();

// The buttons down at the last reading belong to the click that led to a
// new screen: from this call on they read as up until released. A button
// pressed after that reading (while a command ran) counts as a press at
// the next reading.
void mouseMaskHeldButtons();

}  // namespace vexilo
