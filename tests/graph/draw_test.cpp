// Viewport, pixels, clearing and rectangles, checked at exact screen coordinates.
#include <climits>
#include <set>
#include <utility>

#include "graph_test_support.h"
#include "support/lit_pixels.h"

namespace vexilo::test {
namespace {


using DrawTest = GraphTest;

TEST_F(DrawTest, StartStateIsWhiteFullScreenSolidWhiteFill) {
    EXPECT_EQ(GetColor(), White);
    EXPECT_EQ(GetMaxX(), 639);
    EXPECT_EQ(GetMaxY(), 479);
    PutPixel(639, 479, 9);
    PutPixel(0, 0, 9);
    EXPECT_EQ(graph::pixelAt(639, 479), 9);
    EXPECT_EQ(graph::pixelAt(0, 0), 9);
    // The fill stops at colour 9, which only the two corner pixels have, so it spreads over the
    // rest of the screen: 640 * 480 - 2 = 307198 pixels.
    FloodFill(320, 240, 9);
    EXPECT_EQ(countColour(White), ScreenWidth * ScreenHeight - 2);
}

struct PixelCase {
    int x, y;
    bool drawn;
};

// Viewport (100, 50)-(199, 149): relative coordinates 0..99 are inside, edges included.
TEST_F(DrawTest, PutPixelIsRelativeAndClippedAtEveryEdge) {
    // (-100, -50) is absolute (0, 0), on the screen but outside the viewport, and (540, 430) is
    // absolute (640, 480), one past the last pixel. INT_MAX plus the origin does not fit an int,
    // so the clip must not rest on a wrapped sum.
    const PixelCase cases[] = {
        {0, 0, true},        {99, 0, true},        {0, 99, true},         {99, 99, true},
        {50, 50, true},      {-1, 0, false},       {0, -1, false},        {100, 0, false},
        {0, 100, false},     {-1, -1, false},      {100, 100, false},     {-100, -50, false},
        {540, 430, false},   {INT_MIN, 0, false},  {0, INT_MIN, false},   {INT_MAX, 0, false},
        {0, INT_MAX, false}, {INT_MIN, INT_MIN, false}, {INT_MAX, INT_MAX, false},
    };
    for (const PixelCase& c : cases) {
        graph::reset();
        SetViewPort(100, 50, 199, 149, true);
        PutPixel(c.x, c.y, LightRed);
        SCOPED_TRACE(testing::Message() << "PutPixel(" << c.x << ", " << c.y << ")");
        if (c.drawn) {
            EXPECT_EQ(graph::pixelAt(100 + c.x, 50 + c.y), LightRed);
            EXPECT_EQ(GetPixel(c.x, c.y), LightRed);
            EXPECT_EQ(countColour(LightRed), 1);
        } else {
            EXPECT_EQ(countColour(0), ScreenWidth * ScreenHeight);
            EXPECT_EQ(GetPixel(c.x, c.y), 0);
        }
    }
}

TEST_F(DrawTest, GetPixelSeesOnlyTheViewport) {
    PutPixel(99, 49, Yellow);  // just outside the viewport set next
    PutPixel(100, 50, Green);
    SetViewPort(100, 50, 199, 149, true);
    EXPECT_EQ(GetPixel(0, 0), Green);
    // Relative (-1, -1) is the yellow pixel at (99, 49), so the 0 comes from the viewport's edge
    // and not from a black pixel.
    EXPECT_EQ(GetPixel(-1, -1), 0);
    EXPECT_EQ(graph::pixelAt(99, 49), Yellow);
    // pixelAt takes absolute coordinates, ignores the viewport and gives 0 off the screen.
    EXPECT_EQ(graph::pixelAt(-1, 0), 0);
    EXPECT_EQ(graph::pixelAt(640, 0), 0);
    EXPECT_EQ(graph::pixelAt(0, 480), 0);
}

// Only the low four bits count: 17 becomes 1, -1 and 31 become 15, and 16 becomes 0.
TEST_F(DrawTest, ColoursAreMaskedToSixteen) {
    SetColor(17);
    EXPECT_EQ(GetColor(), 1);
    SetColor(-1);
    EXPECT_EQ(GetColor(), 15);
    PutPixel(3, 3, 31);
    EXPECT_EQ(graph::pixelAt(3, 3), 15);
    PutPixel(4, 3, 16);
    EXPECT_EQ(graph::pixelAt(4, 3), 0);
}

// The corners go to SetViewPort as they are, in any order; cleared is the sorted part left on the
// screen, in absolute coordinates. With {1, 1, 0, 0} no x is both >= 1 and <= 0, so screenIs wants
// the whole screen untouched.
struct ViewPortCase {
    const char* name;
    int x1, y1, x2, y2;
    Box cleared;  // x1 > x2 for nothing
};

TEST_F(DrawTest, ClearViewPortClearsExactlyTheVisibleViewport) {
    const ViewPortCase cases[] = {
        {"whole screen", 0, 0, 639, 479, {0, 0, 639, 479}},
        {"bottom panel", 0, 421, 639, 479, {0, 421, 639, 479}},
        {"one pixel", 10, 20, 10, 20, {10, 20, 10, 20}},
        {"swapped corners", 560, 60, 510, 10, {510, 10, 560, 60}},
        {"over the left and top edges", -30, -40, 20, 10, {0, 0, 20, 10}},
        {"over the right and bottom edges", 600, 450, 900, 700, {600, 450, 639, 479}},
        {"wild corners", INT_MIN, INT_MIN, INT_MAX, INT_MAX, {0, 0, 639, 479}},
        {"wholly off the screen", 700, 10, 800, 20, {1, 1, 0, 0}},
        {"wholly above the screen", 10, INT_MIN, 20, -1, {1, 1, 0, 0}},
    };
    for (const ViewPortCase& c : cases) {
        SCOPED_TRACE(c.name);
        // paintScreen puts the viewport back to the full screen first; otherwise the previous
        // case's viewport would limit the painting.
        paintScreen(LightGray);
        SetViewPort(c.x1, c.y1, c.x2, c.y2, true);
        ClearViewPort();
        EXPECT_TRUE(screenIs(c.cleared, 0, LightGray));
    }
}

TEST_F(DrawTest, OriginStaysWhereTheCallerPutItWhenTheViewportIsCut) {
    // The visible part starts at (0, 0), but coordinates still count from (-10, -20). An origin
    // moved to the visible corner would put the red pixel at (10, 20).
    SetViewPort(-10, -20, 50, 50, true);
    PutPixel(10, 20, Red);  // absolute (0, 0)
    PutPixel(9, 20, Blue);  // absolute (-1, 0): off the screen
    EXPECT_EQ(graph::pixelAt(0, 0), Red);
    EXPECT_EQ(countColour(Red), 1);
    EXPECT_EQ(countColour(Blue), 0);
}

TEST_F(DrawTest, WithoutClippingOnlyTheScreenLimitsDrawing) {
    SetViewPort(100, 100, 110, 110, false);
    PutPixel(200, 200, Cyan);
    PutPixel(540, 380, Cyan);  // absolute (640, 480)
    EXPECT_EQ(graph::pixelAt(300, 300), Cyan);
    EXPECT_EQ(countColour(Cyan), 1);
}

struct RectangleCase {
    const char* name;
    int x1, y1, x2, y2;
    Box outline;
};

TEST_F(DrawTest, RectangleDrawsItsFourEdgesOnly) {
    const RectangleCase cases[] = {
        {"normal", 10, 20, 40, 30, {10, 20, 40, 30}},
        {"inverted x", 40, 20, 10, 30, {10, 20, 40, 30}},
        {"inverted both", 40, 30, 10, 20, {10, 20, 40, 30}},
        {"one pixel", 5, 5, 5, 5, {5, 5, 5, 5}},
        {"flat", 5, 7, 25, 7, {5, 7, 25, 7}},
        {"thin", 8, 3, 8, 19, {8, 3, 8, 19}},
        {"two wide", 0, 0, 1, 9, {0, 0, 1, 9}},
    };
    for (const RectangleCase& c : cases) {
        SCOPED_TRACE(c.name);
        graph::reset();
        SetColor(White);
        Rectangle(c.x1, c.y1, c.x2, c.y2);
        const Box& b = c.outline;
        int edges = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) {
                // An edge pixel lies in the box and shares a coordinate with one of its sides.
                // "normal" is 31 wide and 11 high, so it has 2 * 31 + 2 * 11 - 4 = 80 of them; in
                // "two wide" all 20 pixels are edge.
                const bool edge = b.contains(x, y) && (x == b.x1 || x == b.x2 || y == b.y1 || y == b.y2);
                edges += edge;
                ASSERT_EQ(graph::pixelAt(x, y), edge ? White : 0) << "at (" << x << ", " << y << ")";
            }
        EXPECT_EQ(countColour(White), edges);  // nothing beyond the 60x60 corner
    }
}

TEST_F(DrawTest, RectangleIsClippedToTheViewportEdges) {
    SetViewPort(100, 100, 149, 139, true);
    SetColor(Yellow);
    Rectangle(-5, -5, 20, 10);   // only its right and bottom edges show
    Rectangle(40, 30, 60, 50);   // only its left and top edges show
    Rectangle(-10, -10, 60, 50); // wholly around the viewport: nothing
    Points want;
    // In absolute terms the first rectangle is (95, 95)-(120, 110) and the second (140, 130)-(160,
    // 150), cut by a viewport that ends at (149, 139). The corners (120, 110) and (140, 130) are
    // inserted twice, but a set holds them once.
    for (int y = 100; y <= 110; ++y) want.insert({120, y});
    for (int x = 100; x <= 120; ++x) want.insert({x, 110});
    for (int y = 130; y <= 139; ++y) want.insert({140, y});
    for (int x = 140; x <= 149; ++x) want.insert({x, 130});
    EXPECT_EQ(litPixels(), want);
}

TEST_F(DrawTest, EditorCellOutlineAndClearLeaveTheNeighbours) {
    // The editor's 11x11 cell: clear the cell, outline it, clear only the inside.
    paintScreen(Blue);
    // The small viewport limits ClearViewPort to the cell. The full screen must be back before
    // Rectangle, whose (200, 100) would otherwise count from the cell's corner and be clipped
    // away.
    SetViewPort(200, 100, 210, 110, true);
    ClearViewPort();
    SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
    SetColor(White);
    Rectangle(200, 100, 210, 110);
    // The cell has 11 * 11 = 121 pixels: 4 * 11 - 4 = 40 in the outline and 9 * 9 = 81 inside.
    EXPECT_EQ(countColour(White), 40);
    EXPECT_EQ(countColour(0), 81);
    EXPECT_EQ(graph::pixelAt(199, 100), Blue);
    EXPECT_EQ(graph::pixelAt(211, 110), Blue);
}

}  // namespace
}  // namespace vexilo::test
