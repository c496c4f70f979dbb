/*
 * Paints the 640x480 indexed frame into a window's 32-bit pixels at a whole-number scale, with
 * black bars around it and the arrow cursor on top. fitLayout picks the scale and offsets,
 * presentBlit draws with them, and windowToScreen turns window positions back into screen ones by
 * the same layout. changedRects compares two frames and gives rectangles in screen pixels, the
 * units presentBlit takes for its regions, so a small change need not repaint the whole image.
 */
#include "host/present_blit.h"

#include <algorithm>
#include <cstring>

namespace vexilo {

// B is black, W white and a dot see-through.
const char* const ArrowCursor[CursorHeight] = {
    "B..........", "BB.........", "BWB........", "BWWB.......", "BWWWB......", "BWWWWB.....",
    "BWWWWWB....", "BWWWWWWB...", "BWWWWWWWB..", "BWWWWWWWWB.", "BWWWWWWWWWB", "BWWWBWWBBBB",
    "BWWB.BWWB..", "BWB..BWWB..", "BB....BWWB.", "B.....BBBB.",
};

namespace {

// Takes corners with x1 and y1 exclusive and clips them to the target, so callers may pass
// rectangles partly or wholly outside it.
void fillRect(const PixelTarget& t, int x0, int y0, int x1, int y1, uint32_t colour) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, t.width);
    y1 = std::min(y1, t.height);
    if (x0 >= x1) return;
    for (int y = y0; y < y1; ++y) std::fill(t.pixels + static_cast<ptrdiff_t>(y) * t.pitch + x0,
                                            t.pixels + static_cast<ptrdiff_t>(y) * t.pitch + x1, colour);
}

// Writes count * scale pixels from one source row; the copies for the scaled rows below it are
// made by the caller.
void scaleRow(const uint8_t* src, uint32_t* dst, const uint32_t* colours, int scale, int count = ScreenWidth) {
    // A local copy: the compiler cannot know that dst never overlaps the table.
    uint32_t palette[16];
    std::memcpy(palette, colours, sizeof palette);
    switch (scale) {
    case 1:
        for (int x = 0; x < count; ++x) dst[x] = palette[src[x] & 15];
        break;
    case 2:
        for (int x = 0; x < count; ++x) {
            uint32_t c = palette[src[x] & 15];
            dst[2 * x] = c;
            dst[2 * x + 1] = c;
        }
        break;
    default:
        for (int x = 0; x < count; ++x) {
            uint32_t c = palette[src[x] & 15];
            std::fill(dst + x * scale, dst + (x + 1) * scale, c);
        }
    }
}

// The first and one past the last column where two rows differ; first ==
// last when they are alike.
void changedSpan(const uint8_t* a, const uint8_t* b, int& first, int& last) {
    first = 0;
    last = 0;
    // Must come first: the two loops below have no bound of their own and stop only because some
    // pixel differs.
    if (std::memcmp(a, b, ScreenWidth) == 0) return;
    first = 0;
    while (a[first] == b[first]) ++first;
    last = ScreenWidth;
    while (a[last - 1] == b[last - 1]) --last;
}

}  // namespace


// Fills out with CursorWidth * scale by CursorHeight * scale pixels, packed without row padding.
void cursorImage(int scale, uint32_t black, uint32_t white, uint32_t clear, uint32_t* out) {
    const int w = CursorWidth * scale;
    for (int y = 0; y < CursorHeight * scale; ++y)
        for (int x = 0; x < w; ++x) {
            char c = ArrowCursor[y / scale][x / scale];
            out[y * w + x] = c == 'B' ? black : c == 'W' ? white : clear;
        }
}

// Consecutive changed rows merge into one rectangle. Columns 5..8 changed in row 10 and 3..6 in
// row 11 give {5, 10, 4, 1}, then {3, 10, 6, 2}. max must be at least 1, since a full list grows
// its last entry.
int changedRects(const uint8_t* before, const uint8_t* after, ScreenRect* out, int max) {
    int count = 0;
    bool open = false;  // out[count - 1] takes in the rows that follow
    for (int y = 0; y < ScreenHeight; ++y) {
        int first, last;
        const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y) * ScreenWidth;
        changedSpan(before + row, after + row, first, last);
        if (first == last) {
            open = false;
            continue;
        }
        if (!open && count == max) open = true;  // no room: the last one grows
        if (!open) {
            out[count++] = {first, y, last - first, 1};
            open = true;
            continue;
        }
        ScreenRect& r = out[count - 1];
        int x0 = std::min(r.x, first), x1 = std::max(r.x + r.w, last);
        // The height runs from the rectangle's top to this row, so growing the last one also takes
        // in the unchanged rows between.
        r = {x0, r.y, x1 - x0, y + 1 - r.y};
    }
    return count;
}

// Cut at the right and bottom edges: x 635 leaves a width of 5.
ScreenRect cursorBox(uint16_t x, uint16_t y) {
    int w = std::min<int>(CursorWidth, ScreenWidth - std::min<int>(x, ScreenWidth));
    int h = std::min<int>(CursorHeight, ScreenHeight - std::min<int>(y, ScreenHeight));
    return {x, y, std::max(w, 0), std::max(h, 0)};
}

// A 1400x1000 window gets scale 2 and offsets 60 and 20. At 600x400 the scale stays 1 and the
// offsets are -20 and -40, which presentBlit handles by clipping.
Layout fitLayout(int w, int h) {
    int scale = std::max(1, std::min(w / ScreenWidth, h / ScreenHeight));
    return {scale, (w - ScreenWidth * scale) / 2, (h - ScreenHeight * scale) / 2};
}

void windowToScreen(const Layout& l, int wx, int wy, uint16_t& x, uint16_t& y) {
    auto map = [&](int w, int offset, int limit) {
        int v = w - offset;
        // A point on a bar goes to the nearest edge pixel; with scale 2 and offset 60, 100 maps to
        // 20.
        v = v < 0 ? 0 : v / l.scale;
        return static_cast<uint16_t>(std::min(v, limit - 1));
    };
    x = map(wx, l.offsetX, ScreenWidth);
    y = map(wy, l.offsetY, ScreenHeight);
}

void presentBlit(const PixelTarget& t, const Layout& l, const uint8_t* pixels, const TargetColours& colours,
                 CursorSpot cursor, bool fillBars, std::span<const ScreenRect> regions) {
    const int s = l.scale;
    const int imageW = ScreenWidth * s, imageH = ScreenHeight * s;
    if (fillBars) {
        fillRect(t, 0, 0, t.width, l.offsetY, colours.black);
        fillRect(t, 0, l.offsetY + imageH, t.width, t.height, colours.black);
        fillRect(t, 0, l.offsetY, l.offsetX, l.offsetY + imageH, colours.black);
        fillRect(t, l.offsetX + imageW, l.offsetY, t.width, l.offsetY + imageH, colours.black);
    }

    const bool fits = l.offsetX >= 0 && l.offsetY >= 0 && l.offsetX + imageW <= t.width &&
                      l.offsetY + imageH <= t.height;
    // The two paths for a fitting image write without clipping to the target. In a smaller window
    // regions are ignored and the visible part is drawn whole.
    if (fits && !regions.empty()) {
        for (const ScreenRect& r : regions) {
            int x0 = std::clamp(r.x, 0, ScreenWidth), x1 = std::clamp(r.x + r.w, 0, ScreenWidth);
            int y0 = std::clamp(r.y, 0, ScreenHeight), y1 = std::clamp(r.y + r.h, 0, ScreenHeight);
            for (int y = y0; y < y1 && x0 < x1; ++y) {
                uint32_t* first =
                    t.pixels + static_cast<ptrdiff_t>(l.offsetY + y * s) * t.pitch + l.offsetX + x0 * s;
                scaleRow(pixels + static_cast<ptrdiff_t>(y) * ScreenWidth + x0, first, colours.palette, s, x1 - x0);
                for (int k = 1; k < s; ++k)
                    std::memcpy(first + static_cast<ptrdiff_t>(k) * t.pitch, first,
                                sizeof(uint32_t) * static_cast<std::size_t>((x1 - x0) * s));
            }
        }
    } else if (fits) {
        for (int y = 0; y < ScreenHeight; ++y) {
            uint32_t* first = t.pixels + static_cast<ptrdiff_t>(l.offsetY + y * s) * t.pitch + l.offsetX;
            scaleRow(pixels + static_cast<ptrdiff_t>(y) * ScreenWidth, first, colours.palette, s);
            for (int r = 1; r < s; ++r)
                std::memcpy(first + static_cast<ptrdiff_t>(r) * t.pitch, first, sizeof(uint32_t) * imageW);
        }
    } else {
        // A window smaller than the screen shows the middle of it.
        int y0 = std::max(0, l.offsetY), y1 = std::min(t.height, l.offsetY + imageH);
        int x0 = std::max(0, l.offsetX), x1 = std::min(t.width, l.offsetX + imageW);
        for (int y = y0; y < y1; ++y) {
            const uint8_t* src = pixels + static_cast<ptrdiff_t>((y - l.offsetY) / s) * ScreenWidth;
            uint32_t* dst = t.pixels + static_cast<ptrdiff_t>(y) * t.pitch;
            // With offset -20 and scale 1, window column 0 shows screen column 20.
            for (int x = x0; x < x1; ++x) dst[x] = colours.palette[src[(x - l.offsetX) / s] & 15];
        }
    }

    // Drawn last, over the image. When only regions are repainted, the cursor's old place is
    // restored only where a region covers it.
    if (!cursor.visible) return;
    for (int j = 0; j < CursorHeight; ++j) {
        int sy = cursor.y + j;
        if (sy >= ScreenHeight) break;
        for (int i = 0; i < CursorWidth; ++i) {
            int sx = cursor.x + i;
            char c = ArrowCursor[j][i];
            if (sx >= ScreenWidth || c == '.') continue;
            int wx = l.offsetX + sx * s, wy = l.offsetY + sy * s;
            fillRect(t, wx, wy, wx + s, wy + s, c == 'B' ? colours.black : colours.white);
        }
    }
}

}  // namespace vexilo
