/*
 * Hands out the host's wheel count and zeroes it, so no notch is taken twice.
 */
#include "ui/mouse_wheel.h"

#include "ui/host_link.h"

namespace vexilo {

int32_t takeWheelNotches() {
    if (!hostAttached()) return 0;
    const int32_t notches = host().mouse.wheel;
    host().mouse.wheel = 0;
    return notches;
}

void forgetWheelNotches() { takeWheelNotches(); }

}  // namespace vexilo
