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
    // Along the screen's rows, so that each row's writes are contiguous; the
    // picture is stored column by column, and its few hundred bytes stay in
    // the cache while they are read across.
    const int cols = static_cast<int>(x2 - x1 + 1);
    const uint8_t* rowStart = columns + (x1 - left) * h + (y1 - top);
    for (int64_t sy = y1; sy <= y2; ++sy, ++rowStart) {
        uint8_t* out = &screen[sy][x1];
        const uint8_t* in = rowStart;
        for (int c = 0; c < cols; ++c, in += h) {
            const uint8_t v = map[*in];
            if (v != KeepPixel) out[c] = static_cast<uint8_t>(v & 15);
        }
    }
}

}  // namespace vexilo
