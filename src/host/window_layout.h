// Where the 640x480 screen goes in a window of any size, and which screen
// pixel lies under a window position: one rule for every host (the SDL
// window, the web page's canvas, whose script implements the same rule and
// is tested against the same cases, tests/host/window_layout_cases.txt).
//
// The picture fills the largest 4:3 area of the window, centred: 4m by 3m
// window units, m as large as fits. It is drawn by an integer upscale to
// upscale x 640 by upscale x 480 (the smallest factor at or above the shown
// size in device pixels), then one smooth downscale to the drawn rectangle,
// so that each screen pixel is a crisp block at any size.
#pragma once

#include <cstdint>

namespace vexilo {

struct WindowLayout {
    int x = 0, y = 0;           // the drawn rectangle, window units
    int width = 0, height = 0;  // 4:3; 0 by 0 in a window too small for 4 by 3
    int upscale = 1;            // k >= 1: k * 640 >= width * devicePixelRatio
    bool operator==(const WindowLayout&) const = default;
};

// devicePixelRatio: device pixels per window unit, where the caller has
// one (a browser's CSS pixels); 1 for a window measured in its own pixels.
WindowLayout windowLayout(int windowWidth, int windowHeight, double devicePixelRatio = 1.0);

struct ScreenPoint {
    uint16_t x, y;  // the screen pixel, clamped to 0..639 and 0..479
    bool outside;   // the position is not on the picture (the bars, beyond the window)
    bool operator==(const ScreenPoint&) const = default;
};

// A window position, a point that may be fractional (a page's CSS offsets),
// to the screen pixel under it: floor((position - origin) * 640 / width),
// the same operations in the same order as the page's script, so that both
// round alike. A pixel of an integer grid is at its centre: windowPixelToScreen.
ScreenPoint windowToScreen(const WindowLayout& layout, double wx, double wy);
ScreenPoint windowPixelToScreen(const WindowLayout& layout, int px, int py);

// The window pixel at the middle of screen pixel (sx, sy): where a host puts
// the pointer to move it there. windowPixelToScreen gives (sx, sy) back.
struct WindowPixel {
    int x, y;
};
WindowPixel screenToWindowPixel(const WindowLayout& layout, int sx, int sy);

}  // namespace vexilo
