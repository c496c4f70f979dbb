// A rectangle of pixels that includes both of its corners, in drawing and
// in hit tests alike: the one rectangle of the layouts and of the graphics
// library's viewport and clip. Screen or viewport coordinates, as its user
// says; empty when x1 > x2 or y1 > y2.
#pragma once

#include <algorithm>
#include <cstdint>

namespace vexilo {

struct Rect {
    int x1, y1, x2, y2;

    constexpr bool empty() const { return x1 > x2 || y1 > y2; }
    constexpr bool contains(int64_t x, int64_t y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
    // What lies in both; empty when they do not meet.
    constexpr Rect intersected(const Rect& o) const {
        return {std::max(x1, o.x1), std::max(y1, o.y1), std::min(x2, o.x2), std::min(y2, o.y2)};
    }
    constexpr Rect moved(int dx, int dy) const { return {x1 + dx, y1 + dy, x2 + dx, y2 + dy}; }
    // Smaller by d on every side (larger for a negative d).
    constexpr Rect inset(int d) const { return {x1 + d, y1 + d, x2 - d, y2 - d}; }
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace vexilo
