// Thousands of random calls with extreme arguments: no primitive may write
// outside the visible viewport, and the framebuffer keeps valid colours.
#include <algorithm>
#include <climits>
#include <random>

#include "graph_test_support.h"

namespace vexilo::test {
namespace {

class WildArguments : public GraphTest {
protected:
    std::mt19937 random{99};

    int wild() {
        static constexpr int extremes[] = {INT_MIN, INT_MIN + 1, -1000000000, -65536, -641, -1, 0, 1,
                                           7,       8,           479,         480,    639,  640, 65535,
                                           1000000000, INT_MAX - 1, INT_MAX};
        switch (random() % 3) {
            case 0: return extremes[random() % std::size(extremes)];
            case 1: return static_cast<int>(random() % 1400) - 380;
            default: return static_cast<int>(random());
        }
    }
};

// The visible viewport as SetViewPort should leave it: corners sorted, cut to the screen.
Box expectedView(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    return {std::max(x1, 0), std::max(y1, 0), std::min(x2, ScreenWidth - 1), std::min(y2, ScreenHeight - 1)};
}

TEST_F(WildArguments, NothingLandsOutsideTheViewport) {
    Box view{0, 0, ScreenWidth - 1, ScreenHeight - 1};
    int64_t originX = 0, originY = 0;
    int drawn = 0;
    for (int n = 0; n < 4000; ++n) {
        const int a = wild(), b = wild(), c = wild(), d = wild(), op = static_cast<int>(random() % 9);
        const Picture before = snapshot();
        switch (op) {
            case 0: {
                // Half of the viewports are wild, half lie on the screen so that later calls draw.
                const bool sane = random() % 2;
                const int x1 = sane ? int(random() % 640) : a, y1 = sane ? int(random() % 480) : b;
                const int x2 = sane ? int(random() % 640) : c, y2 = sane ? int(random() % 480) : d;
                SetViewPort(x1, y1, x2, y2, true);
                view = expectedView(x1, y1, x2, y2);
                originX = std::min(x1, x2);
                originY = std::min(y1, y2);
                break;
            }
            case 1: PutPixel(a, b, c); break;
            case 2: SetColor(a); Line(a, b, c, d); break;
            case 3: SetColor(b); Rectangle(a, b, c, d); break;
            case 4: SetFillPattern({uint8_t(a), uint8_t(b), uint8_t(c), uint8_t(d), 0x55, 0xAA, 0, 0xFF}, c); FloodFill(a, b, d); break;
            case 5: ClearViewPort(); break;
            case 6: {
                const int64_t x = originX + a, y = originY + b;
                const bool inside = x >= view.x1 && x <= view.x2 && y >= view.y1 && y <= view.y2;
                ASSERT_EQ(GetPixel(a, b), inside ? graph::pixelAt(int(x), int(y)) : 0);
                break;
            }
            case 7: SetRGBPalette(a, b, c, d); break;
            default: {
                // Near the viewport: many of these land inside and draw.
                SetColor(c);
                Line(a % 50, b % 50, c % 700, d % 500);
                break;
            }
        }
        const Picture after = snapshot();
        ASSERT_LT(*std::max_element(after.begin(), after.end()), 16);
        if (after == before) continue;
        ++drawn;
        for (int y = 0; y < ScreenHeight; ++y)
            for (int x = 0; x < ScreenWidth; ++x) {
                const size_t i = size_t(y) * ScreenWidth + x;
                if (!view.contains(x, y)) {
                    ASSERT_EQ(after[i], before[i]) << "call " << n << " op " << op << " at (" << x << ", " << y << ")";
                }
            }
    }
    for (int k = 0; k < 16; ++k) {
        EXPECT_LE(graph::palette()[k].r, 63);
        EXPECT_LE(graph::palette()[k].g, 63);
        EXPECT_LE(graph::palette()[k].b, 63);
    }
    EXPECT_GT(drawn, 200);  // the run did draw, so the clip checks saw real writes
}

}  // namespace
}  // namespace vexilo::test
