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
    // Row by row, so the writes run along the framebuffer's rows; the
    // select without a branch lets the compiler keep the loop tight.
    const int width = static_cast<int>(x2 - x1 + 1);
    const uint8_t* first = columns + (x1 - left) * h + (y1 - top);
    for (int64_t sy = y1; sy <= y2; ++sy, ++first) {
        uint8_t* out = &screen[sy][x1];
        const uint8_t* in = first;
        for (int i = 0; i < width; ++i, in += h) {
            const uint8_t v = map[*in];
            out[i] = v == KeepPixel ? out[i] : static_cast<uint8_t>(v & 15);
        }
    }
}

}  // namespace vexilo
