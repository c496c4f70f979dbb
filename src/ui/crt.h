// Keyboard, tone and delay over the host, in the manner of a DOS crt unit.
#pragma once

#include <cstdint>

namespace vexilo {

// Waits for a key; a key without a character gives 0, the next call its scan code.
uint8_t ReadKey();
// Whether a key waits; consumes nothing.
bool KeyPressed();
void Sound(unsigned hz);
void NoSound();
void Delay(unsigned ms);

}  // namespace vexilo
