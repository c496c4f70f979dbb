// What a host has taken in, as a program sees it that reads everything at
// once (no mouse loop, so nothing waits for a reading): its keys, where the
// pointer is and which buttons are down.
#pragma once

#include <string>

#include "host/host.h"

namespace vexilo::testing {

inline HostInput& taken(Host& h) {
    h.input().advance(false);
    return h.input();
}

// The codes taken in so far, taken out of the keyboard buffer.
inline std::string drainKeys(Host& h) {
    KeyQueue& q = taken(h).keys();
    std::string out;
    while (!q.empty()) out.push_back(static_cast<char>(q.pop()));
    return out;
}

// Each button that differs from `word` pressed or released at the
// pointer, in one instant.
inline void feedButtons(HostInput& in, uint16_t word) {
    const PointerPosition at = in.pointer();
    for (uint16_t bit : {1, 2, 4})
        if ((in.buttonsHeld() & bit) != (word & bit)) in.applyButton(bit, (word & bit) != 0, at.x, at.y);
}

}  // namespace vexilo::testing
