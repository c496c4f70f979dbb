/*
 * Answers mouse queries from the host's state. Each position or button query goes through one
 * helper, which polls input first and then passes the host's state through mouseButtons. Two
 * queries in a row are therefore two polls and may disagree, so code that needs position and
 * buttons of one moment takes a single mouseReading.
 */
#include "ui/mouse.h"

#include <algorithm>

#include "ui/button_tracker.h"
#include "ui/host_link.h"
#include "ui/input_poll.h"

namespace vexilo {
namespace {

MouseReading reading() {
    pollInput();
    return mouseButtons.seen(host().mouse);
}

}  // namespace

bool mouseDriverPresent() { return hostAttached() && host().pointerAvailable(); }

// The cursor is hidden and the held state dropped even when the answer is 0.
uint8_t mouseReset() {
    setCursorVisible(false);
    mouseButtons.clearHeld();
    if (!mouseDriverPresent()) return 0;
    return 3;
}

void mouseShow() { setCursorVisible(true); }
void mouseHide() { setCursorVisible(false); }

uint16_t mouseX() { return reading().at.x; }
uint16_t mouseY() { return reading().at.y; }
MousePoint mousePosition() { return reading().at; }

bool leftPressed() { return (reading().buttons & 1) != 0; }
bool rightPressed() { return (reading().buttons & 2) != 0; }
uint16_t buttonState() { return reading().buttons; }

void mouseMoveTo(uint16_t x, uint16_t y) { host().warpPointer(x, y); }

bool pointInRect(MousePoint p, const Rect& r) {
    // Sorting the corners first makes x1 = 50, x2 = 10 accept 10 through 50.
    const auto [left, right] = std::minmax(r.x1, r.x2);
    const auto [top, bottom] = std::minmax(r.y1, r.y2);
    return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
}

bool mouseInRect(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    return pointInRect(mousePosition(), Rect{x1, y1, x2, y2});
}

MouseReading mouseReading() { return reading(); }


void mouseMaskHeldButtons() { mouseButtons.forgetHeld(hostAttached() ? host().mouse.buttons : 0); }

}  // namespace vexilo
