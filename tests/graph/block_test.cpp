#include <array>

#include "graph_test_support.h"

namespace vexilo::test {
namespace {

class BlockTest : public GraphTest {};

// A 7x5 picture, column by column, with every byte value class: colours,
// values the map keeps, and values above 15 that it maps.
std::array<uint8_t, 35> picture() {
    std::array<uint8_t, 35> p{};
    for (int i = 0; i < 35; ++i) p[i] = static_cast<uint8_t>((i * 37) % 40);
    return p;
}

PixelMap testMap() {
    PixelMap m{};
    for (int v = 0; v < 256; ++v) m[v] = v < 16 ? static_cast<uint8_t>(15 - v) : v < 30 ? KeepPixel : static_cast<uint8_t>(v);
    return m;
}

// The block must draw exactly what one PutPixel per pixel draws, clipping
// included, wherever it lands relative to the viewport.
TEST_F(BlockTest, SameAsOnePutPixelPerPixel) {
    struct Case {
        const char* name;
        int vx1, vy1, vx2, vy2;  // viewport
        int x, y;                // block position, viewport-relative
    };
    const Case cases[] = {
        {"inside", 0, 0, 639, 479, 100, 100},
        {"left edge", 50, 50, 200, 200, -3, 10},
        {"right edge", 50, 50, 200, 200, 148, 10},
        {"top edge", 50, 50, 200, 200, 10, -2},
        {"bottom edge", 50, 50, 200, 200, 10, 148},
        {"screen corner", 0, 0, 639, 479, 636, 477},
        {"far away", 0, 0, 639, 479, 2000000000, -2000000000},
    };
    const auto p = picture();
    const PixelMap map = testMap();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paintScreen(Yellow);
        SetViewPort(c.vx1, c.vy1, c.vx2, c.vy2, true);
        for (int col = 0; col < 7; ++col)
            for (int row = 0; row < 5; ++row) {
                uint8_t v = map[p[col * 5 + row]];
                if (v != KeepPixel) PutPixel(c.x + col, c.y + row, v);
            }
        const Picture expected = snapshot();
        paintScreen(Yellow);
        SetViewPort(c.vx1, c.vy1, c.vx2, c.vy2, true);
        PutPixelBlock(c.x, c.y, 7, 5, p.data(), map);
        EXPECT_TRUE(snapshot() == expected);
    }
}

TEST_F(BlockTest, EmptyBlocksDrawNothing) {
    const auto p = picture();
    const Picture before = snapshot();
    PutPixelBlock(10, 10, 0, 5, p.data(), testMap());
    PutPixelBlock(10, 10, 7, -1, p.data(), testMap());
    EXPECT_TRUE(snapshot() == before);
}

}  // namespace
}  // namespace vexilo::test
