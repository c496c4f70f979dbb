#include "editor/dot_random.h"

namespace vexilo {
namespace {

constexpr uint64_t StartState = 0x853C49E6748FEA9BULL;
uint64_t state = StartState;

// A 64-bit LCG (Knuth's MMIX constants) whose weak low bits are dropped:
// only the top 32 bits are used.
uint32_t next32() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state >> 32);
}

}  // namespace

uint32_t randomBelow(uint32_t n) {
    // Multiply-and-shift, rejecting the few low products that would make
    // some results one count more likely than the others.
    uint64_t m = static_cast<uint64_t>(next32()) * n;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < n) {
        uint32_t threshold = static_cast<uint32_t>(-n) % n;
        while (low < threshold) {
            m = static_cast<uint64_t>(next32()) * n;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<uint32_t>(m >> 32);
}

void resetRandom() { state = StartState; }

}  // namespace vexilo
