// Pattern flood fill: scan lines taken from an explicit stack, with a visited
// mask so that a pixel is never filled twice, which is what makes the fill
// end when the fill colour (or a pattern's background) equals the border.
#include <algorithm>
#include <cstring>

#include "ui/graph/graph.h"
#include "ui/graph/graph_state.h"

namespace vexilo {

using namespace graph_state;

namespace {

// A pixel is pushed at most once from the row above and once from the row
// below (as the start of a run under one span), so this cannot overflow.
constexpr size_t StackSize = 2 * ScreenWidth * ScreenHeight + 1;

uint32_t stack[StackSize];
uint8_t visited[ScreenHeight][ScreenWidth];  // all 0 between fills

uint32_t pack(int32_t x, int32_t y) { return static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x); }

// Pattern row by absolute y, bit 7 - x mod 8 by absolute x; a 0 bit is background.
void paintSpan(int32_t y, int32_t left, int32_t right) {
    uint8_t* row = screen[y];
    const uint8_t bits = fillPattern[static_cast<size_t>(y & 7)];
    const size_t width = static_cast<size_t>(right - left + 1);
    if (bits == 0xFF) {
        std::memset(row + left, fillColour, width);
    } else if (bits == 0) {
        std::memset(row + left, Black, width);
    } else {
        for (int32_t x = left; x <= right; ++x) row[x] = (bits >> (7 - (x & 7))) & 1 ? fillColour : uint8_t{Black};
    }
}

}  // namespace

void SetFillPattern(const FillPattern& pattern, int colour) {
    fillPattern = pattern;
    fillColour = static_cast<uint8_t>(colour & 15);
}

void FloodFill(int x, int y, int border) {
    dirty = true;
    const Rect c = clipRect;
    const int64_t seedX = originX + x, seedY = originY + y;
    const uint8_t edge = static_cast<uint8_t>(border & 15);
    if (!c.contains(seedX, seedY) || screen[seedY][seedX] == edge) return;

    // Unvisited pixels still hold their colour from before the fill, so the
    // area found is the one of the picture as it was.
    auto fillable = [edge](int32_t px, int32_t py) { return !visited[py][px] && screen[py][px] != edge; };

    int32_t minX = static_cast<int32_t>(seedX), maxX = minX;
    int32_t minY = static_cast<int32_t>(seedY), maxY = minY;
    size_t top = 0;
    stack[top++] = pack(minX, minY);
    while (top > 0) {
        const uint32_t entry = stack[--top];
        const int32_t py = static_cast<int32_t>(entry >> 16), px = static_cast<int32_t>(entry & 0xFFFF);
        if (!fillable(px, py)) continue;

        int32_t left = px, right = px;
        while (left > c.x1 && fillable(left - 1, py)) --left;
        while (right < c.x2 && fillable(right + 1, py)) ++right;
        paintSpan(py, left, right);
        std::memset(&visited[py][left], 1, static_cast<size_t>(right - left + 1));
        minX = std::min(minX, left);
        maxX = std::max(maxX, right);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);

        for (const int32_t ny : {py - 1, py + 1}) {
            if (ny < c.y1 || ny > c.y2) continue;
            int32_t nx = left;
            while (nx <= right) {
                if (!fillable(nx, ny)) {
                    ++nx;
                    continue;
                }
                if (top == StackSize) {  // cannot happen by the bound above; never overrun
                    result = grNoFloodMem;
                    break;
                }
                stack[top++] = pack(nx, ny);
                while (nx <= right && fillable(nx, ny)) ++nx;
            }
        }
    }

    for (int32_t row = minY; row <= maxY; ++row)
        std::memset(&visited[row][minX], 0, static_cast<size_t>(maxX - minX + 1));
}

}  // namespace vexilo
