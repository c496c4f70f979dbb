// The screen drawn into a window of any size with every screen pixel a crisp
// block: what an integer upscale to the layout's k x 640 by k x 480 followed
// by one bilinear downscale to the drawn rectangle gives, computed in one
// pass straight from the screen's colours. A window pixel is then either one
// screen pixel's colour or, where it straddles the edge of two, their blend:
// each edge is at most one window pixel wide. At a whole scale it is the
// plain integer blit.
//
// Every window pixel depends on its position alone, so any part of the
// screen can be drawn again without seams. Pure: tested and measured without
// a window.
#pragma once

#include <cstdint>
#include <vector>

#include "host/present_blit.h"
#include "host/window_layout.h"

namespace vexilo {

// A rectangle of window pixels.
struct WindowRect {
    int x, y, w, h;
    bool operator==(const WindowRect&) const = default;
};

class SharpScaler {
public:
    void setLayout(const WindowLayout& layout);
    const WindowLayout& layout() const { return layout_; }

    // The window pixels that screen area r reaches (empty when r is).
    WindowRect affected(const ScreenRect& r) const;

    // Draws the window pixels that screen area r reaches, from colours (the
    // screen as 32-bit pixels with 8-bit channels in any order, row by
    // row), into target at the layout's place. The target must hold the
    // drawn rectangle.
    void draw(const PixelTarget& target, const uint32_t* colours, const ScreenRect& r);

    // The two screen pixels a window column (or row) of the picture reads
    // and the weight of the second, 0..256; weight 0 is the first alone.
    struct Tap {
        uint16_t first, second;
        uint16_t weight;
    };
    const std::vector<Tap>& columnTaps() const { return columns_; }
    const std::vector<Tap>& rowTaps() const { return rows_; }

private:
    void horizontal(const uint32_t* screenRow, int from, int to, uint32_t* out) const;

    WindowLayout layout_{};
    std::vector<Tap> columns_, rows_;  // one per window column / row of the picture
    // For each screen column (row) x: the first picture column whose taps
    // reach x or beyond, and one past the last that reaches x or before.
    std::vector<int> columnFrom_, columnTo_, rowFrom_, rowTo_;
    std::vector<uint32_t> lines_[2];  // the horizontal pass of two screen rows
    int lineRow_[2] = {-1, -1};
};

// Fills the window outside the layout's drawn rectangle with colour.
void fillOutsidePicture(const PixelTarget& target, const WindowLayout& layout, uint32_t colour);

// The screen's 32-bit colours for area r: each pixel's palette entry, then
// the arrow composited where the cursor is shown.
void screenColours(uint32_t* colours, const uint8_t* pixels, const TargetColours& palette, const ScreenRect& r);
void compositeCursor(uint32_t* colours, const TargetColours& palette, CursorSpot cursor);

}  // namespace vexilo
