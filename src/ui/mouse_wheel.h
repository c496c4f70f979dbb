// The mouse wheel: a count of notches the host keeps beside the mouse state,
// never a key, so a notch can neither end a prompt nor wait in the keyboard
// queue. Neither call polls.
#pragma once

#include <cstdint>

namespace vexilo {

// The notches turned since the last take, positive toward the user.
int32_t takeWheelNotches();
// Drops the notches turned while nothing was there to take them.
void forgetWheelNotches();

}  // namespace vexilo
