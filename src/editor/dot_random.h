// The editor's pseudo-random generator. It is never seeded: every program
// start gives the same sequence, and its state lasts for the run.
#pragma once

#include <cstdint>

namespace vexilo {

// A uniform integer in 0..n-1, n >= 1, without modulo bias.
uint32_t randomBelow(uint32_t n);

// Back to the start state, as at program start (for tests).
void resetRandom();

}  // namespace vexilo
