/*
 * Takes or drops the host's wheel notches, reading 0 without a host.
 */
#include "ui/mouse_wheel.h"

#include "ui/host_link.h"

namespace vexilo {

int32_t takeWheelNotches() { return hostAttached() ? host().input().takeWheel() : 0; }

void forgetWheelNotches() { takeWheelNotches(); }

}  // namespace vexilo
