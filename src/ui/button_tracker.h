// The one owner of the mouse buttons' state. Every poll of input feeds it
// the host's mouse; the mouse interface and the screens' input loops ask it
// what is down, what went down since it was last asked and where, where the
// press that is held began, and which buttons were already down when the
// current screen was drawn (they read as up until released).
#pragma once

#include <cstdint>
#include <optional>

#include "host/host.h"
#include "ui/mouse.h"

namespace vexilo {

class ButtonTracker {
public:
    // Each poll's view of the host's mouse, a keyboard poll's too. A button
    // that went down counts as a press until taken, like a driver's press
    // counter, so a click that was over before the program looked counts.
    void note(const MouseState& m);
    // m as the program reads it: buttons held over from the screen before
    // read as up, until any poll has seen them released.
    MouseReading seen(const MouseState& m);

    bool pressWaiting() const { return presses_.buttons != 0; }
    // The buttons pressed since the last take, at the point where the last of
    // them went down, which is from then on where the held press began.
    MouseReading takePress();
    // None when nothing was taken since forgetHeld.
    std::optional<MousePoint> pressBeganAt() const;

    // The buttons down now belong to what led to a new screen: they read as
    // up until released, and no press before counts.
    void forgetHeld(uint16_t downNow);

    // One pass of a loop that acts while a button is held, with these
    // buttons down: which went down since the pass before, and whether any
    // was down then. The first pass after forgetHeld has none before it.
    struct Pass {
        uint16_t fresh = 0;
        bool heldBefore = false;
    };
    Pass nextPass(uint16_t down);

    // Nothing held over (the mouse reset); nothing seen (a new host, a test).
    void clearHeld() { held_ = 0; }
    void clearSeen();

private:
    uint16_t down_ = 0;            // at the last poll
    uint16_t heldFromBefore_ = 0;  // down at forgetHeld, not seen up since
    uint16_t held_ = 0;            // of those, still read as up
    MouseReading presses_;
    std::optional<MousePoint> pressBegan_;
    uint16_t downAtPass_ = 0;
};

extern ButtonTracker mouseButtons;

}  // namespace vexilo
