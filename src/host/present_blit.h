// The picture a window shows: the indexed frame scaled by an integer factor,
// centred with black bars, the mouse cursor composited on top where no
// system cursor can be had. Pure, so it can be tested and measured without
// a window.
#pragma once

#include <cstdint>
#include <span>

#include "host/host.h"

namespace vexilo {

struct Layout {
    int scale;    // window pixels per screen pixel, >= 1
    int offsetX;  // window position of screen pixel (0, 0); negative when cropped
    int offsetY;
    bool operator==(const Layout&) const = default;
};

// The largest integer scale at which 640x480 fits, centred; 1 when none does.
Layout fitLayout(int windowWidth, int windowHeight);

// A window position to the screen pixel under it, clamped to the screen.
void windowToScreen(const Layout& layout, int wx, int wy, uint16_t& x, uint16_t& y);

struct PixelTarget {
    uint32_t* pixels;
    int pitch;  // in pixels
    int width, height;
};

struct CursorSpot {
    bool visible;
    uint16_t x, y;  // hotspot, screen pixels
};

inline constexpr int CursorWidth = 11;
inline constexpr int CursorHeight = 16;
// The arrow, row by row: B outline, W body, '.' see-through; hotspot at the
// top-left corner. A host that shows a system cursor draws it from this.
extern const char* const ArrowCursor[CursorHeight];

// The arrow drawn at a scale for a system cursor: CursorWidth * scale by
// CursorHeight * scale pixels, row by row, in the given colours.
void cursorImage(int scale, uint32_t black, uint32_t white, uint32_t clear, uint32_t* out);

struct ScreenRect {
    int x, y, w, h;  // screen pixels
    bool operator==(const ScreenRect&) const = default;
};

// Where two frames differ: each run of consecutive changed rows is one
// rectangle spanning the changed columns of those rows, so a change in one
// cell gives that cell's changed area alone. At most max rectangles (the
// last takes in the rest); returns how many, 0 when the frames are alike.
int changedRects(const uint8_t* before, const uint8_t* after, ScreenRect* out, int max);

// The screen area the cursor covers with its hot spot at (x, y).
ScreenRect cursorBox(uint16_t x, uint16_t y);

// The colours of the target's format: the 16 palette entries, black for the
// bars and the cursor outline, white for the cursor body.
struct TargetColours {
    uint32_t palette[16];
    uint32_t black, white;
};

// The bars around the picture are filled only with fillBars: a surface that
// keeps its content needs them once per layout. With regions, only those
// parts of the screen are drawn (a surface that keeps its content needs no
// more); without, all of it.
void presentBlit(const PixelTarget& target, const Layout& layout, const uint8_t* pixels,
                 const TargetColours& colours, CursorSpot cursor, bool fillBars = true,
                 std::span<const ScreenRect> regions = {});

}  // namespace vexilo
