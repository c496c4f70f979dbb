/*
 * Fits the 4:3 picture into a window and maps points between the two. windowLayout computes the
 * rectangle that the other functions take. Nothing is kept between calls, so a resized window
 * needs a new layout before its points are mapped.
 */
#include "host/window_layout.h"

#include <algorithm>
#include <cmath>

#include "host/host.h"

namespace vexilo {

namespace {

// Beyond this the upscaled picture alone would take hundreds of megabytes;
// the smooth downscale still fills the window.
constexpr int MaxUpscale = 16;

uint16_t clampTo(double v, int limit) {
    if (!(v >= 0)) return 0;  // NaN as well
    // Limited while still a double, as a far-off position would not fit uint16_t.
    return static_cast<uint16_t>(std::min(v, static_cast<double>(limit - 1)));
}

}  // namespace

WindowLayout windowLayout(int windowWidth, int windowHeight, double devicePixelRatio) {
    WindowLayout l;
    // A window of 800 by 500 gives m = min(200, 166) = 166, so a 664 by 498 picture at (68, 1).
    const int m = std::max(0, std::min(windowWidth / 4, windowHeight / 3));
    l.width = 4 * m;
    l.height = 3 * m;
    l.x = std::max(0, (windowWidth - l.width) / 2);
    l.y = std::max(0, (windowHeight - l.height) / 2);
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const double k = std::ceil(l.width * ratio / ScreenWidth);
    l.upscale = k >= 1 ? static_cast<int>(std::min<double>(k, MaxUpscale)) : 1;
    return l;
}

ScreenPoint windowToScreen(const WindowLayout& l, double wx, double wy) {
    if (l.width <= 0 || l.height <= 0) return {0, 0, true};
    const double sx = std::floor((wx - l.x) * ScreenWidth / l.width);
    const double sy = std::floor((wy - l.y) * ScreenHeight / l.height);
    // Judged before clamping, which would hide it; the negated test also counts NaN as outside.
    const bool outside = !(sx >= 0 && sx < ScreenWidth && sy >= 0 && sy < ScreenHeight);
    return {clampTo(sx, ScreenWidth), clampTo(sy, ScreenHeight), outside};
}

ScreenPoint windowPixelToScreen(const WindowLayout& l, int px, int py) {
    return windowToScreen(l, px + 0.5, py + 0.5);
}

WindowPixel screenToWindowPixel(const WindowLayout& l, int sx, int sy) {
    // Exact in integers: floor(origin + (s + 1/2) * size / screen).
    auto at = [](int origin, int size, int screen, int s) {
        return origin + static_cast<int>((int64_t{2 * s + 1} * size) / (2 * int64_t{screen}));
    };
    return {at(l.x, l.width, ScreenWidth, sx), at(l.y, l.height, ScreenHeight, sy)};
}

}  // namespace vexilo
