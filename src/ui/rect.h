// A rectangle of pixels that includes both of its corners, in drawing and
// in hit tests alike. Screen or viewport coordinates, as its user says.
#pragma once

namespace vexilo {

struct Rect {
    int x1, y1, x2, y2;

    constexpr Rect moved(int dx, int dy) const { return {x1 + dx, y1 + dy, x2 + dx, y2 + dy}; }
    // Smaller by d on every side (larger for a negative d).
    constexpr Rect inset(int d) const { return {x1 + d, y1 + d, x2 - d, y2 - d}; }
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace vexilo
