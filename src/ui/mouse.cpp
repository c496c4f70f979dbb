#include "ui/mouse.h"

#include <algorithm>
#include <utility>

#include "ui/host_link.h"
#include "ui/input_poll.h"

namespace vexilo {
namespace {

// Buttons that were down when the current screen was drawn and have not
// been seen released since.
uint16_t heldMask = 0;

MouseState reading() {
    pollInput();
    MouseState m = host().mouse;
    // A release seen by any poll, a keyboard one too, ends the mask.
    heldMask &= m.buttons & heldSinceForget();
    m.buttons &= static_cast<uint16_t>(~heldMask);
    return m;
}

}  // namespace

bool mouseDriverPresent() { return hostAttached() && host().pointerAvailable(); }

uint8_t mouseReset() {
    setCursorVisible(false);
    heldMask = 0;
    if (!mouseDriverPresent()) return 0;
    return 3;
}

void mouseShow() { setCursorVisible(true); }
void mouseHide() { setCursorVisible(false); }

uint16_t mouseX() { return reading().x; }
uint16_t mouseY() { return reading().y; }

MousePoint mousePosition() {
    MouseState m = reading();
    return {m.x, m.y};
}

bool leftPressed() { return (reading().buttons & 1) != 0; }
bool rightPressed() { return (reading().buttons & 2) != 0; }
uint16_t buttonState() { return reading().buttons; }

void mouseMoveTo(uint16_t x, uint16_t y) { host().warpPointer(x, y); }

bool pointInRect(MousePoint p, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    return x1 <= p.x && p.x <= x2 && y1 <= p.y && p.y <= y2;
}

bool pointInRect(MousePoint p, const Rect& r) {
    const auto [left, right] = std::minmax(r.x1, r.x2);
    const auto [top, bottom] = std::minmax(r.y1, r.y2);
    return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
}

bool mouseInRect(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
    return pointInRect(mousePosition(), x1, y1, x2, y2);
}

MouseReading mouseReading() {
    MouseState m = reading();
    return {m.buttons, {m.x, m.y}};
}

bool mousePressWaiting() { return polledPresses().buttons != 0; }

MouseReading takeMousePress() {
    PolledPress p = takePolledPresses();
    return {p.buttons, {p.x, p.y}};
}

void mouseMaskHeldButtons() {
    heldMask = hostAttached() ? host().mouse.buttons : 0;
    forgetPolledPresses();
}

}  // namespace vexilo
