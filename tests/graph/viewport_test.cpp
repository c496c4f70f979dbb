/*
 * Draws through the viewport helpers and reads the framebuffer back in absolute screen
 * coordinates, which pins both the origin and the clip that each helper sets.
 */
#include "ui/viewport.h"

#include "graph_test_support.h"

namespace vexilo::test {
namespace {

class ViewportTest : public GraphTest {};

// Each helper must make (0, 0) of the drawing the named area's corner and
// clip to exactly that area.
TEST_F(ViewportTest, FullScreenAndBottomPanel) {
    struct Case {
        const char* name;
        void (*use)();
        Box area;
    };
    const Case cases[] = {
        {"full screen", useFullScreen, {0, 0, 639, 479}},
        {"bottom panel", useBottomPanel, {0, 421, 639, 479}},
    };
    for (const Case& c : cases) {
        paintScreen(Black);
        // Start from a small foreign viewport, so a helper that leaves the old one in place fails.
        SetViewPort(100, 100, 110, 110, true);
        c.use();
        SetColor(White);
        // These lines overrun the area on all four sides, so only clipping can give its exact
        // shape.
        for (int y = -5; y < 500; ++y) Line(-5, y, 700, y);
        EXPECT_TRUE(screenIs(c.area, White, Black)) << c.name;
        PutPixel(0, 0, Red);
        EXPECT_EQ(graph::pixelAt(c.area.x1, c.area.y1), Red) << c.name;
    }
}

TEST_F(ViewportTest, ClearAreaClearsItsCornersAndLeavesTheWholeScreenAsViewport) {
    paintScreen(Yellow);
    useBottomPanel();
    clearArea({510, 200, 560, 250});
    EXPECT_TRUE(screenIs({510, 200, 560, 250}, Black, Yellow));
    PutPixel(0, 0, Red);
    EXPECT_EQ(graph::pixelAt(0, 0), Red);
}

}  // namespace
}  // namespace vexilo::test
