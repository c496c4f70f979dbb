// Viewport, pixels, lines and rectangles. Every primitive turns its
// viewport-relative arguments into int64 screen coordinates, clips once
// against clipRect and only then touches the framebuffer.
#include <algorithm>
#include <cstring>

#include "ui/graph/graph.h"
#include "ui/graph/graph_state.h"

namespace vexilo {

using namespace graph_state;

namespace {

using Wide = __int128;  // products of two 33-bit distances

// Rounds towards +infinity; divisor > 0.
Wide ceilDiv(Wide numerator, Wide divisor) {
    const Wide q = numerator / divisor;
    return (numerator % divisor != 0 && numerator > 0) ? q + 1 : q;
}

void horizontalSpan(int64_t x1, int64_t x2, int64_t y) {
    if (y < clipRect.y1 || y > clipRect.y2) return;
    const int64_t lo = std::max<int64_t>(std::min(x1, x2), clipRect.x1);
    const int64_t hi = std::min<int64_t>(std::max(x1, x2), clipRect.x2);
    if (lo > hi) return;
    std::memset(&screen[y][lo], currentColour, static_cast<size_t>(hi - lo + 1));
}

void verticalSpan(int64_t x, int64_t y1, int64_t y2) {
    if (x < clipRect.x1 || x > clipRect.x2) return;
    const int64_t lo = std::max<int64_t>(std::min(y1, y2), clipRect.y1);
    const int64_t hi = std::min<int64_t>(std::max(y1, y2), clipRect.y2);
    for (int64_t y = lo; y <= hi; ++y) screen[y][x] = currentColour;
}

}  // namespace

// Bresenham from (x1, y1) to (x2, y2), absolute coordinates. Along the major
// axis u, step i has the minor offset floor((2*dv*i + du) / (2*du)); the
// clip rectangle bounds i on both axes in closed form, so only the visible
// steps are walked however far away the end points are.
void graph_state::drawLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    dirty = true;
    if (clipRect.empty()) return;
    if (y1 == y2) return horizontalSpan(x1, x2, y1);
    if (x1 == x2) return verticalSpan(x1, y1, y2);

    const int64_t adx = x2 > x1 ? x2 - x1 : x1 - x2;
    const int64_t ady = y2 > y1 ? y2 - y1 : y1 - y2;
    const bool xMajor = adx >= ady;
    const int64_t u1 = xMajor ? x1 : y1, v1 = xMajor ? y1 : x1;
    const int64_t du = xMajor ? adx : ady, dv = xMajor ? ady : adx;
    const int64_t su = (xMajor ? x2 > x1 : y2 > y1) ? 1 : -1;
    const int64_t sv = (xMajor ? y2 > y1 : x2 > x1) ? 1 : -1;
    const int64_t uLo = xMajor ? clipRect.x1 : clipRect.y1, uHi = xMajor ? clipRect.x2 : clipRect.y2;
    const int64_t vLo = xMajor ? clipRect.y1 : clipRect.x1, vHi = xMajor ? clipRect.y2 : clipRect.x2;

    // Steps whose major coordinate is visible.
    Wide iMin = 0, iMax = du;
    if (su > 0) {
        iMin = std::max<Wide>(iMin, uLo - u1);
        iMax = std::min<Wide>(iMax, uHi - u1);
    } else {
        iMin = std::max<Wide>(iMin, u1 - uHi);
        iMax = std::min<Wide>(iMax, u1 - uLo);
    }
    // Steps whose minor offset lies in [a, b].
    const int64_t a = sv > 0 ? vLo - v1 : v1 - vHi;
    const int64_t b = sv > 0 ? vHi - v1 : v1 - vLo;
    iMin = std::max(iMin, ceilDiv(Wide(2 * a - 1) * du, Wide(2) * dv));
    iMax = std::min(iMax, ceilDiv(Wide(2 * b + 1) * du, Wide(2) * dv) - 1);
    if (iMin > iMax) return;

    const int64_t twoDu = 2 * du, twoDv = 2 * dv;
    const Wide start = Wide(twoDv) * iMin + du;
    int64_t rem = static_cast<int64_t>(start % twoDu);
    int64_t u = u1 + su * static_cast<int64_t>(iMin);
    int64_t v = v1 + sv * static_cast<int64_t>(start / twoDu);
    const int64_t steps = static_cast<int64_t>(iMax - iMin);
    for (int64_t i = 0; i <= steps; ++i) {
        if (xMajor) {
            screen[v][u] = currentColour;
        } else {
            screen[u][v] = currentColour;
        }
        rem += twoDv;
        if (rem >= twoDu) {
            rem -= twoDu;
            v += sv;
        }
        u += su;
    }
}

void SetViewPort(int x1, int y1, int x2, int y2, bool clip) {
    // Swapped corners describe the same rectangle; the part off the screen is
    // cut away but the origin stays where the caller put it.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    originX = x1;
    originY = y1;
    viewRect = Rect{x1, y1, x2, y2}.intersected(ScreenRect);
    clipRect = clip ? viewRect : ScreenRect;
}

void ClearViewPort() {
    dirty = true;
    if (viewRect.empty()) return;
    const size_t width = static_cast<size_t>(viewRect.x2 - viewRect.x1 + 1);
    for (int32_t y = viewRect.y1; y <= viewRect.y2; ++y) std::memset(&screen[y][viewRect.x1], Black, width);
}

void SetColor(int colour) { currentColour = static_cast<uint8_t>(colour & 15); }
int GetColor() { return currentColour; }

void PutPixel(int x, int y, int colour) {
    dirty = true;
    const int64_t ax = originX + x, ay = originY + y;
    if (clipRect.contains(ax, ay)) screen[ay][ax] = static_cast<uint8_t>(colour & 15);
}

int GetPixel(int x, int y) {
    const int64_t ax = originX + x, ay = originY + y;
    return clipRect.contains(ax, ay) ? screen[ay][ax] : 0;
}

void Line(int x1, int y1, int x2, int y2) {
    drawLine(originX + x1, originY + y1, originX + x2, originY + y2);
}

void Rectangle(int x1, int y1, int x2, int y2) {
    Line(x1, y1, x2, y1);
    Line(x2, y1, x2, y2);
    Line(x2, y2, x1, y2);
    Line(x1, y2, x1, y1);
}

}  // namespace vexilo
