/*
 * Splits a long pointer move into short steps, one per call.
 */
#include "host/pointer_steps.h"

#include <algorithm>

namespace vexilo {

bool stepPointerToward(MouseState& mouse, uint16_t x, uint16_t y) {
    auto toward = [](uint16_t from, uint16_t to) {
        const int d = static_cast<int>(to) - static_cast<int>(from);
        // From 10 toward 17 gives 14 first, then 17; the clamp never overshoots.
        return static_cast<uint16_t>(from + std::clamp(d, -PointerStep, PointerStep));
    };
    mouse.x = toward(mouse.x, x);
    mouse.y = toward(mouse.y, y);
    return mouse.x != x || mouse.y != y;
}

}  // namespace vexilo
