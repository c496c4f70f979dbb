// Flood fill: bounded areas, leaks, the border/fill colour corner cases,
// viewport clipping, pattern alignment, and a reference search on noise.
#include <climits>
#include <deque>
#include <random>

#include "graph_test_support.h"

namespace vexilo::test {
namespace {

// The pixels a 4-connected fill from (sx, sy) must reach in picture, within clip.
std::vector<bool> reachable(const Picture& picture, const Box& clip, int sx, int sy, int border) {
    // One flag per pixel at index y * ScreenWidth + x, the layout of Picture, so filledAsExpected
    // can use the same index for both.
    std::vector<bool> seen(picture.size(), false);
    // A seed outside the clip area or on the border reaches nothing. The clip test has to come
    // first, because at() indexes the vector without a range check.
    if (!clip.contains(sx, sy) || at(picture, sx, sy) == border) return seen;
    std::deque<std::pair<int, int>> queue{{sx, sy}};
    // Pixels are marked when they are queued, not when they are taken out, so each enters the
    // queue at most once.
    seen[size_t(sy) * ScreenWidth + sx] = true;
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        // The four direct neighbours only. With diagonal steps the search would slip through
        // borders whose pixels touch at their corners.
        const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
        for (int k = 0; k < 4; ++k) {
            const int nx = x + dx[k], ny = y + dy[k];
            if (!clip.contains(nx, ny) || at(picture, nx, ny) == border) continue;
            const size_t i = size_t(ny) * ScreenWidth + nx;
            if (!seen[i]) {
                seen[i] = true;
                queue.push_back({nx, ny});
            }
        }
    }
    return seen;
}

// The row is picked by y modulo 8, and the highest bit is the leftmost pixel. Row 0 of 0x81
// therefore lights the pixels whose x modulo 8 is 0 or 7.
bool patternBit(const FillPattern& pattern, int x, int y) { return (pattern[size_t(y & 7)] >> (7 - (x & 7))) & 1; }

// After a fill: the reached pixels follow the pattern, all others are unchanged.
::testing::AssertionResult filledAsExpected(const Picture& before, const std::vector<bool>& region,
                                            const FillPattern& pattern, int colour) {
    const Picture after = snapshot();
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            const size_t i = size_t(y) * ScreenWidth + x;
            // Inside the region a clear pattern bit writes colour 0; it does not let the old pixel
            // show through. Outside the region the old value must survive.
            const int want = region[i] ? (patternBit(pattern, x, y) ? colour : 0) : before[i];
            if (after[i] != want)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << int(after[i]) << ", want " << want;
        }
    return ::testing::AssertionSuccess();
}

// Box corners are inclusive, hence the -1.
constexpr Box WholeScreen{0, 0, ScreenWidth - 1, ScreenHeight - 1};

using FillTest = GraphTest;

TEST_F(FillTest, FillsTheInsideOfARectangleOverAnyOtherColour) {
    SetColor(White);
    Rectangle(100, 100, 120, 115);
    // The cyan and yellow pixels inside must be overwritten, since only the border colour stops a
    // fill.
    PutPixel(105, 105, Cyan);
    PutPixel(119, 114, Yellow);
    PutPixel(130, 130, Cyan);  // outside: stays
    SetFillPattern(solidPattern, Red);
    FloodFill(110, 108, White);
    // The inside runs over x 101 to 119 and y 101 to 114, which is 19 * 14 = 266 pixels.
    EXPECT_EQ(countColour(Red), 19 * 14);
    EXPECT_EQ(graph::pixelAt(101, 101), Red);
    EXPECT_EQ(graph::pixelAt(119, 114), Red);
    EXPECT_EQ(graph::pixelAt(100, 100), White);
    EXPECT_EQ(graph::pixelAt(99, 108), 0);
    EXPECT_EQ(graph::pixelAt(130, 130), Cyan);
    // The border is intact: two rows of 21 pixels, plus the 14 remaining pixels of each side.
    EXPECT_EQ(countColour(White), 2 * 21 + 2 * 14);
}

TEST_F(FillTest, AGapInTheBorderLeaksToTheWholeScreen) {
    SetColor(White);
    Rectangle(100, 100, 120, 115);
    // Opens one pixel in the right side. The border keeps 2 * 21 + 2 * 14 - 1 = 69 pixels, and all
    // the others on the screen must turn red.
    PutPixel(120, 108, Black);
    SetFillPattern(solidPattern, Red);
    FloodFill(110, 108, White);
    EXPECT_EQ(countColour(Red), ScreenWidth * ScreenHeight - (2 * 21 + 2 * 14 - 1));
}

TEST_F(FillTest, FillIsFourConnectedSoADiagonalBorderHolds) {
    SetColor(White);
    // A diamond made of diagonal steps only: neighbouring border pixels share a corner but no
    // side, so a fill that moved diagonally would escape.
    Line(200, 100, 220, 120);
    Line(220, 120, 200, 140);
    Line(200, 140, 180, 120);
    Line(180, 120, 200, 100);
    const Picture before = snapshot();
    SetFillPattern(solidPattern, Green);
    FloodFill(200, 120, White);
    EXPECT_EQ(graph::pixelAt(0, 0), 0);
    // Guards against both the fill and the reference search reaching nothing. The diamond holds
    // the 761 pixels less than 20 steps from its centre.
    EXPECT_GT(countColour(Green), 300);
    EXPECT_TRUE(filledAsExpected(before, reachable(before, WholeScreen, 200, 120, White), solidPattern, Green));
}

TEST_F(FillTest, SeedsThatFillNothing) {
    SetColor(White);
    Rectangle(10, 10, 30, 30);
    // Set after the rectangle, which is therefore at absolute coordinates, while the seeds are
    // relative to (5, 5). Seed (5, 5) is the corner pixel (10, 10); the viewport spans 0 to 35
    // each way, so -1 and 36 are the first values outside it.
    SetViewPort(5, 5, 40, 40, true);
    SetFillPattern(solidPattern, Red);
    const Picture before = snapshot();
    const std::pair<int, int> seeds[] = {
        {5, 5},          // on the border colour
        {-1, 10},        // left of the viewport
        {36, 10},        // right of it
        {10, -1},        // above
        {10, 36},        // below
        {INT_MIN, INT_MIN}, {INT_MAX, 0}, {0, INT_MAX},
    };
    for (const auto& [x, y] : seeds) {
        FloodFill(x, y, White);
        EXPECT_EQ(snapshot(), before) << "seed (" << x << ", " << y << ")";
    }
}

TEST_F(FillTest, FillColourEqualToBorderEndsAndFillsTheInside) {
    SetColor(White);
    Rectangle(50, 60, 70, 80);
    // Each pixel the fill writes now looks like border. The fill must still cover the whole
    // inside, going by the picture as it was before, and it must end.
    SetFillPattern(solidPattern, White);
    FloodFill(60, 70, White);
    EXPECT_TRUE(screenIs({50, 60, 70, 80}, White, 0));
}

TEST_F(FillTest, PatternBackgroundEqualToBorderEndsAndFillsTheInside) {
    // The background must not be black here, because black is the border colour and the seed would
    // then sit on the border.
    paintScreen(LightGray);
    SetColor(Black);
    Rectangle(20, 20, 60, 50);
    const Picture before = snapshot();
    // Every other pixel is written as colour 0, which is the border colour in this test. The
    // expected region is therefore searched in the picture taken before the fill.
    const FillPattern checker = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    SetFillPattern(checker, Yellow);
    FloodFill(40, 35, Black);
    EXPECT_TRUE(filledAsExpected(before, reachable(before, WholeScreen, 40, 35, Black), checker, Yellow));
    EXPECT_EQ(graph::pixelAt(10, 10), LightGray);
}

TEST_F(FillTest, WholeScreen) {
    SetFillPattern(solidPattern, Magenta);
    // No pixel is white, so only the screen edges end this fill.
    FloodFill(320, 240, White);
    EXPECT_EQ(countColour(Magenta), ScreenWidth * ScreenHeight);
    SetFillPattern(solidPattern, Brown);
    FloodFill(0, 479, White);  // again over the first fill: the visited mask was cleared
    EXPECT_EQ(countColour(Brown), ScreenWidth * ScreenHeight);
}

TEST_F(FillTest, RefillingTheSameAreaWorksEveryTime) {
    SetColor(White);
    Rectangle(10, 10, 20, 20);
    // White has to come last: it makes the inside border-coloured, after which no further fill
    // from this seed can do anything. Each earlier colour is replaced by the next one.
    for (const int colour : {Red, Blue, Green, White}) {
        SetFillPattern(solidPattern, colour);
        FloodFill(15, 15, White);
        EXPECT_EQ(graph::pixelAt(11, 11), colour);
        EXPECT_EQ(graph::pixelAt(19, 19), colour);
        EXPECT_EQ(graph::pixelAt(21, 21), 0);
    }
    // Now the inside is border-coloured itself: a seed there fills nothing.
    SetFillPattern(solidPattern, Red);
    FloodFill(15, 15, White);
    EXPECT_EQ(countColour(Red), 0);
}

TEST_F(FillTest, ClippedByTheViewport) {
    SetViewPort(100, 100, 149, 129, true);
    SetFillPattern(solidPattern, Cyan);
    // With no border drawn, the viewport edges act as walls. The seed is absolute (110, 110), and
    // the filled area is 50x30 pixels.
    FloodFill(10, 10, White);
    EXPECT_TRUE(screenIs({100, 100, 149, 129}, Cyan, 0));
}

TEST_F(FillTest, PatternIsAlignedToAbsoluteScreenCoordinates) {
    const FillPattern pattern = {0x81, 0x42, 0x24, 0x18, 0x0F, 0xF0, 0xAA, 0x01};
    // The rectangle below lands at absolute (3, 5)-(43, 35). A pattern that started at the
    // viewport origin would be shifted by 3 columns and 5 rows.
    SetViewPort(3, 5, 80, 70, true);  // origin not on the 8x8 grid
    SetColor(White);
    Rectangle(0, 0, 40, 30);
    const Picture before = snapshot();
    SetFillPattern(pattern, Yellow);
    FloodFill(7, 9, White);
    std::vector<bool> region(before.size(), false);
    // The inside of that rectangle in absolute coordinates, written out by hand instead of
    // searched for.
    for (int y = 6; y <= 34; ++y)
        for (int x = 4; x <= 42; ++x) region[size_t(y) * ScreenWidth + x] = true;
    EXPECT_TRUE(filledAsExpected(before, region, pattern, Yellow));
}

// Noise pictures of rising density and a serpentine corridor, each filled
// from several seeds and compared with a breadth-first search.
TEST_F(FillTest, MatchesAReferenceSearch) {
    // The fixed seed makes a failing picture and its seed points come back on the next run.
    std::mt19937 random(2024);
    struct Scene {
        const char* name;
        double density;  // share of border pixels; < 0 for the serpentine
        Box view;
    };
    const Scene scenes[] = {
        {"sparse noise", 0.2, WholeScreen},
        {"dense noise", 0.45, WholeScreen},
        {"noise near percolation", 0.40, {37, 23, 600, 411}},
        {"serpentine", -1, WholeScreen},
    };
    for (const Scene& scene : scenes) {
        SCOPED_TRACE(scene.name);
        graph::reset();
        if (scene.density >= 0) {
            std::bernoulli_distribution wall(scene.density);
            // The pixels that are not walls take colours 0 to 7, none of them White, so they vary
            // what the fill passes over without adding border.
            for (int y = 0; y < ScreenHeight; ++y)
                for (int x = 0; x < ScreenWidth; ++x) PutPixel(x, y, wall(random) ? White : (x * 7 + y) & 7);
        } else {
            SetColor(White);
            // Walls stand on the odd columns. Columns 1, 5, 9 and so on leave a gap at row 0, the
            // others at row 479, so the even columns form a single one-pixel-wide corridor across
            // the whole screen.
            for (int x = 1; x < ScreenWidth; x += 2) Line(x, x % 4 == 1 ? 1 : 0, x, x % 4 == 1 ? 479 : 478);
        }
        // Set only after drawing, so the noise also covers the screen outside the view, where any
        // change would be noticed.
        SetViewPort(scene.view.x1, scene.view.y1, scene.view.x2, scene.view.y2, true);
        std::uniform_int_distribution<int> px(scene.view.x1, scene.view.x2), py(scene.view.y1, scene.view.y2);
        for (int n = 0; n < 4; ++n) {
            // The seeds are absolute and may hit a border pixel; the region is then empty and the
            // picture must stay as it was.
            const int sx = px(random), sy = py(random);
            const Picture before = snapshot();
            const auto region = reachable(before, scene.view, sx, sy, White);
            // The colour alternates, so filling an area again that an earlier seed reached still
            // makes a visible change.
            SetFillPattern(solidPattern, n % 2 ? LightBlue : LightRed);
            // FloodFill wants viewport-relative coordinates, while the reference search works on
            // absolute ones.
            FloodFill(sx - scene.view.x1, sy - scene.view.y1, White);
            ASSERT_TRUE(filledAsExpected(before, region, solidPattern, n % 2 ? LightBlue : LightRed))
                << "seed (" << sx << ", " << sy << ")";
        }
    }
}

}  // namespace
}  // namespace vexilo::test
