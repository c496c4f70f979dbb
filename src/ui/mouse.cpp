/*
 * Answers the program's mouse questions from the host's input state. buttonState is the one call
 * here that polls and takes a reading; the position and button queries then describe that reading,
 * so a loop calls it first. The reading, position, button and move calls use host() unguarded and
 * need an attached host, while the others check for one themselves.
 */
#include "ui/mouse.h"

#include <algorithm>

#include "ui/host_link.h"
#include "ui/input_poll.h"

namespace vexilo {

bool mouseDriverPresent() { return hostAttached() && host().pointerAvailable(); }

// The cursor is hidden and the masks are dropped even when no pointer is available and the answer
// is 0.
uint8_t mouseReset() {
    setCursorVisible(false);
    if (hostAttached()) host().input().clearMasks();
    if (!mouseDriverPresent()) return 0;
    return 3;
}

void mouseShow() { setCursorVisible(true); }
void mouseHide() { setCursorVisible(false); }

uint16_t buttonState() {
    pollInput();
    return host().input().read();
}

MousePoint mousePosition() {
    const PointerPosition p = host().input().position();
    return {p.x, p.y};
}
uint16_t mouseX() { return mousePosition().x; }
uint16_t mouseY() { return mousePosition().y; }

bool leftPressed() { return (host().input().buttons() & 1) != 0; }
bool rightPressed() { return (host().input().buttons() & 2) != 0; }

void mouseMoveTo(uint16_t x, uint16_t y) { host().warpPointer(x, y); }

bool pointInRect(MousePoint p, const Rect& r) {
    // Sorting each pair lets corners come in either order: (50, 10)-(20, 40) is tested as x 20 to
    // 50, y 10 to 40.
    const auto [left, right] = std::minmax(r.x1, r.x2);
    const auto [top, bottom] = std::minmax(r.y1, r.y2);
    return Rect{left, top, right, bottom}.contains(p.x, p.y);
}

bool mouseInRect(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    return pointInRect(mousePosition(), Rect{x1, y1, x2, y2});
}

uint16_t mousePressedAtReading() { return hostAttached() ? host().input().pressedAtReading() : 0; }

bool mousePressWaiting() { return hostAttached() && host().input().pressWaiting(); }

void mouseMaskHeldButtons() {
    if (hostAttached()) host().input().maskHeld();
}

}  // namespace vexilo
