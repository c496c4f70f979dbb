// Keyboard, tone and delay over the host, in the manner of a DOS crt unit.
#pragma once

#include <cstdint>

namespace vexilo {

// Waits for a key; a key without a character gives 0, the next call its scan code.
uint8_t ReadKey();
// Whether a key waits; consumes nothing.
bool KeyPressed();
// Takes the first waiting key for which wanted(code) holds, after the first
// `skip` codes of the queue, leaving every other key queued in its order;
// -1 when none waits. Never the scan code of an extended key. Does not poll.
int takeQueuedKey(bool (*wanted)(uint8_t code), unsigned skip = 0);
// How many codes were typed and not yet taken, those still waiting behind
// a press included: the first `skip` of a later takeQueuedKey.
unsigned keyCodesTyped();
void Sound(unsigned hz);
void NoSound();
void Delay(unsigned ms);

}  // namespace vexilo
