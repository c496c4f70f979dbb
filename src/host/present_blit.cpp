#include "host/present_blit.h"

#include <algorithm>
#include <cstring>

namespace vexilo {

const char* const ArrowCursor[CursorHeight] = {
    "B..........", "BB.........", "BWB........", "BWWB.......", "BWWWB......", "BWWWWB.....",
    "BWWWWWB....", "BWWWWWWB...", "BWWWWWWWB..", "BWWWWWWWWB.", "BWWWWWWWWWB", "BWWWBWWBBBB",
    "BWWB.BWWB..", "BWB..BWWB..", "BB....BWWB.", "B.....BBBB.",
};

namespace {

void fillRect(const PixelTarget& t, int x0, int y0, int x1, int y1, uint32_t colour) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, t.width);
    y1 = std::min(y1, t.height);
    if (x0 >= x1) return;
    for (int y = y0; y < y1; ++y) std::fill(t.pixels + static_cast<ptrdiff_t>(y) * t.pitch + x0,
                                            t.pixels + static_cast<ptrdiff_t>(y) * t.pitch + x1, colour);
}

void scaleRow(const uint8_t* src, uint32_t* dst, const uint32_t* colours, int scale) {
    // A local copy: the compiler cannot know that dst never overlaps the table.
    uint32_t palette[16];
    std::memcpy(palette, colours, sizeof palette);
    switch (scale) {
    case 1:
        for (int x = 0; x < ScreenWidth; ++x) dst[x] = palette[src[x] & 15];
        break;
    case 2:
        for (int x = 0; x < ScreenWidth; ++x) {
            uint32_t c = palette[src[x] & 15];
            dst[2 * x] = c;
            dst[2 * x + 1] = c;
        }
        break;
    default:
        for (int x = 0; x < ScreenWidth; ++x) {
            uint32_t c = palette[src[x] & 15];
            std::fill(dst + x * scale, dst + (x + 1) * scale, c);
        }
    }
}

}  // namespace

Layout fitLayout(int w, int h) {
    int scale = std::max(1, std::min(w / ScreenWidth, h / ScreenHeight));
    return {scale, (w - ScreenWidth * scale) / 2, (h - ScreenHeight * scale) / 2};
}

void windowToScreen(const Layout& l, int wx, int wy, uint16_t& x, uint16_t& y) {
    auto map = [&](int w, int offset, int limit) {
        int v = w - offset;
        v = v < 0 ? 0 : v / l.scale;
        return static_cast<uint16_t>(std::min(v, limit - 1));
    };
    x = map(wx, l.offsetX, ScreenWidth);
    y = map(wy, l.offsetY, ScreenHeight);
}

void presentBlit(const PixelTarget& t, const Layout& l, const uint8_t* pixels, const TargetColours& colours,
                 CursorSpot cursor, bool fillBars) {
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
    if (fits) {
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
            for (int x = x0; x < x1; ++x) dst[x] = colours.palette[src[(x - l.offsetX) / s] & 15];
        }
    }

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
