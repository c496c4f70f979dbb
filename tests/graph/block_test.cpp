// Pixel blocks against one PutPixel per pixel, wherever they land and
// however they are drawn.
#include <array>
#include <string>
#include <vector>

#include "graph_test_support.h"
#include "ui/graph/graph_state.h"

namespace vexilo::test {
namespace {

class BlockTest : public GraphTest {};

// A block draws bytes 0..15 in their slots' colours and keeps the screen
// for any other byte. Pictures of every size class (one tile, a whole and a
// partial tile each way, the icon's 30 x 30), with bytes of both kinds, at
// places that clip each edge, reach the screen's right edge or read the
// picture's last byte: the same as one PutPixel per pixel, by the plain
// loop and by the processor's shuffle alike.
TEST_F(BlockTest, SameAsOnePutPixelPerPixelBothWays) {
    const SlotMap slots = {3, 14, 0, 7, 9, 1, 12, 5, 15, 2, 11, 6, 8, 13, 4, 10};
    struct Size {
        int w, h;
    };
    struct Place {
        const char* name;
        int vx1, vy1, vx2, vy2;  // viewport
        int x, y;                // block position, viewport-relative
    };
    const Size sizes[] = {{1, 1}, {7, 5}, {16, 16}, {17, 33}, {30, 30}, {45, 3}, {3, 45}};
    const Place places[] = {
        {"inside", 0, 0, 639, 479, 101, 97},
        {"left edge", 50, 50, 200, 200, -3, 10},
        {"right edge", 50, 50, 200, 200, 140, 10},
        {"top edge", 50, 50, 200, 200, 10, -2},
        {"bottom edge", 50, 50, 200, 200, 10, 140},
        {"the screen's right edge", 0, 0, 639, 479, 618, 20},
        {"the screen's corner", 0, 0, 639, 479, 625, 466},
        {"unclipped, beyond the screen", 300, 300, 310, 310, 330, 170},
        {"far away", 0, 0, 639, 479, 2000000000, -2000000000},
    };
    for (const Size& size : sizes) {
        std::vector<uint8_t> p(static_cast<size_t>(size.w * size.h));
        // Mostly slots, every fifth byte one of the others (16..255).
        for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i % 5 == 4 ? 16 + i * 29 % 240 : i * 7 % 16);
        for (const Place& c : places) {
            SCOPED_TRACE(::testing::Message() << size.w << "x" << size.h << " " << c.name);
            const bool clip = std::string(c.name).find("unclipped") == std::string::npos;
            paintScreen(Yellow);
            SetViewPort(c.vx1, c.vy1, c.vx2, c.vy2, clip);
            for (int col = 0; col < size.w; ++col)
                for (int row = 0; row < size.h; ++row)
                    if (uint8_t v = p[static_cast<size_t>(col * size.h + row)]; v < 16) PutPixel(c.x + col, c.y + row, slots[v]);
            const Picture expected = snapshot();
            for (bool shuffled : {false, true}) {
                SCOPED_TRACE(shuffled ? "shuffled" : "plain");
                graph_state::shuffledBlocks = shuffled;
                paintScreen(Yellow);
                SetViewPort(c.vx1, c.vy1, c.vx2, c.vy2, clip);
                PutPixelBlock(c.x, c.y, size.w, size.h, p.data(), slots);
                EXPECT_TRUE(snapshot() == expected);
            }
        }
    }
}

TEST_F(BlockTest, EmptyBlocksDrawNothing) {
    const std::array<uint8_t, 35> p{};
    const SlotMap slots = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    const Picture before = snapshot();
    for (bool shuffled : {false, true}) {
        graph_state::shuffledBlocks = shuffled;
        PutPixelBlock(10, 10, 0, 5, p.data(), slots);
        PutPixelBlock(10, 10, 7, -1, p.data(), slots);
        PutPixelBlock(10, 10, -7, -5, p.data(), slots);
    }
    EXPECT_TRUE(snapshot() == before);
}

}  // namespace
}  // namespace vexilo::test
