#include <algorithm>

#include "ui/graph/graph_state.h"

namespace vexilo {

using namespace graph_state;

void PutPixelBlock(int x, int y, int w, int h, const uint8_t* columns, const PixelMap& map) {
    if (w <= 0 || h <= 0) return;
    dirty = true;
    const int64_t left = originX + x, top = originY + y;
    const int64_t x1 = std::max<int64_t>(left, clipRect.x1), x2 = std::min<int64_t>(left + w - 1, clipRect.x2);
    const int64_t y1 = std::max<int64_t>(top, clipRect.y1), y2 = std::min<int64_t>(top + h - 1, clipRect.y2);
    if (x1 > x2 || y1 > y2) return;
    // Column by column, as the picture is stored: each source byte is read
    // once, in order, and the 30-odd rows written stay in the cache.
    const int rows = static_cast<int>(y2 - y1 + 1);
    for (int64_t sx = x1; sx <= x2; ++sx) {
        const uint8_t* in = columns + (sx - left) * h + (y1 - top);
        uint8_t* out = &screen[y1][sx];
        for (int r = 0; r < rows; ++r, out += ScreenWidth) {
            const uint8_t v = map[in[r]];
            if (v != KeepPixel) *out = static_cast<uint8_t>(v & 15);
        }
    }
}

}  // namespace vexilo
