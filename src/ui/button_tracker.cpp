/*
 * Turns successive polls of the mouse into presses and held buttons, using masks with one bit per
 * button.
 */
#include "ui/button_tracker.h"

namespace vexilo {

ButtonTracker mouseButtons;

void ButtonTracker::note(const MouseState& m) {
    // Down now but not at the last poll: 3 after 1 gives 2, so a held button counts as one press.
    const auto fresh = static_cast<uint16_t>(m.buttons & ~down_);
    down_ = m.buttons;
    // Bits are only ever cleared here, so a button released and pressed again between two calls of
    // seen reads as down.
    heldFromBefore_ &= m.buttons;
    if (fresh == 0) return;
    presses_.buttons |= fresh;
    presses_.at = {m.x, m.y};
}

MouseReading ButtonTracker::seen(const MouseState& m) {
    // A release seen by any poll, a keyboard one too, ends the hold.
    held_ &= m.buttons & heldFromBefore_;
    return {static_cast<uint16_t>(m.buttons & ~held_), {m.x, m.y}};
}

MouseReading ButtonTracker::takePress() {
    const MouseReading taken = presses_;
    presses_ = {};
    pressBegan_ = taken.at;
    return taken;
}

std::optional<MousePoint> ButtonTracker::pressBeganAt() const { return pressBegan_; }

void ButtonTracker::forgetHeld(uint16_t downNow) {
    held_ = downNow;
    presses_ = {};
    // With down_ set, a button still held makes no fresh press at the next poll.
    down_ = heldFromBefore_ = downNow;
    pressBegan_.reset();
    downAtPass_ = 0;
}

ButtonTracker::Pass ButtonTracker::nextPass(uint16_t down) {
    const Pass pass{static_cast<uint16_t>(down & ~downAtPass_), downAtPass_ != 0};
    downAtPass_ = down;
    return pass;
}

void ButtonTracker::clearSeen() {
    down_ = 0;
    heldFromBefore_ = 0;
    presses_ = {};
}

}  // namespace vexilo
