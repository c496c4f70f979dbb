/*
 * Checks the path from a 640x480 indexed framebuffer to a window's pixels. A layout gives the
 * integer scale and the offset of the picture; the blit uses it to place palette colours, bars and
 * cursor, and the pointer mapping runs it backwards. Changed rows become rectangles, which have
 * the same type as the regions that limit a blit. Most blit tests prefill the target with a marker
 * colour, so a pixel that was never written can be told from one painted black.
 */
#include "host/present_blit.h"

#include <gtest/gtest.h>

#include <vector>

namespace vexilo {
namespace {

TEST(FitLayout, LargestIntegerScaleCentred) {
    struct Case {
        int w, h;
        Layout expected;
    };
    // The spare space is halved on each axis: 1279 wide holds one 640 picture, leaving 639 and an
    // offset of 319. The scale never drops below 1, so a 600x400 window gets negative offsets,
    // (600 - 640) / 2 = -20 and (400 - 480) / 2 = -40, and crops the picture.
    const Case cases[] = {
        {640, 480, {1, 0, 0}},     {1280, 960, {2, 0, 0}},   {1279, 960, {1, 319, 240}},
        {1920, 1080, {2, 320, 60}}, {2000, 960, {2, 360, 0}}, {1920, 1440, {3, 0, 0}},
        {600, 400, {1, -20, -40}},
        // Display areas: the window's first scale is the one that fits.
        {3840, 2160, {4, 640, 120}}, {800, 600, {1, 80, 60}}, {1920, 1040, {2, 320, 40}},
    };
    for (const Case& c : cases) EXPECT_EQ(fitLayout(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(WindowToScreen, ThroughScaleAndOffsetClamped) {
    struct Case {
        int wx, wy;
        uint16_t x, y;
    };
    const Layout layout{2, 320, 60};  // 1920x1080
    // Subtract the offset, then divide by the scale: (1000 - 320) / 2 = 340 and (500 - 60) / 2 =
    // 220. Each axis is clamped by itself, so (-5, 2000) gives column 0 and row 479.
    const Case cases[] = {
        {320, 60, 0, 0},     {321, 61, 0, 0},    {322, 62, 1, 1},     {1599, 1019, 639, 479},
        {0, 0, 0, 0},        {1919, 1079, 639, 479}, {1000, 500, 340, 220}, {-5, 2000, 0, 479},
    };
    for (const Case& c : cases) {
        // Both start off the screen, so an output left unwritten fails.
        uint16_t x = 9999, y = 9999;
        windowToScreen(layout, c.wx, c.wy, x, y);
        EXPECT_EQ(x, c.x) << c.wx << "," << c.wy;
        EXPECT_EQ(y, c.y) << c.wx << "," << c.wy;
    }
}

class BlitTest : public ::testing::Test {
protected:
    BlitTest() : pixels(ScreenWidth * ScreenHeight, 0) {
        // Palette entries, black, white and the 0xDEAD marker all differ, so a wrong pixel tells
        // where its colour came from.
        for (uint32_t i = 0; i < 16; ++i) colours.palette[i] = 0x100 + i;
        colours.black = 0xB1AC;
        colours.white = 0x3417E;
        // Each corner has its own index, which exposes a flipped, swapped or shifted picture.
        pixels[0] = 1;
        pixels[ScreenWidth - 1] = 2;
        pixels[(ScreenHeight - 1) * ScreenWidth] = 3;
        pixels[ScreenHeight * ScreenWidth - 1] = 4;
        pixels[200 * ScreenWidth + 300] = 15;
    }
    std::vector<uint32_t> blit(int w, int h, CursorSpot cursor, Layout* used = nullptr) {
        std::vector<uint32_t> out(static_cast<size_t>(w) * h, 0xDEAD);
        Layout l = fitLayout(w, h);
        if (used) *used = l;
        // The target is given as pixels, pitch, width and height; the pitch counts pixels, not
        // bytes.
        presentBlit({out.data(), w, w, h}, l, pixels.data(), colours, cursor);
        return out;
    }
    std::vector<uint8_t> pixels;
    TargetColours colours;
};

TEST_F(BlitTest, EachScreenPixelBecomesAScaleBlockWithBlackBars) {
    const int w = 1300, h = 1000;
    Layout l;
    std::vector<uint32_t> out = blit(w, h, {false, 0, 0}, &l);
    ASSERT_EQ(l, (Layout{2, 10, 20}));
    auto at = [&](int x, int y) { return out[static_cast<size_t>(y) * w + x]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool inside = x >= 10 && x < 1290 && y >= 20 && y < 980;
            // Undo offset and scale to find the source pixel: (611, 421) comes from ((611 - 10) /
            // 2, (421 - 20) / 2) = (300, 200), which holds index 15.
            uint32_t expected = inside ? colours.palette[pixels[((y - 20) / 2) * ScreenWidth + (x - 10) / 2]]
                                       : colours.black;
            ASSERT_EQ(at(x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(at(10, 20), 0x101u);
    EXPECT_EQ(at(11, 21), 0x101u);
    EXPECT_EQ(at(1289, 979), 0x104u);
    EXPECT_EQ(at(611, 421), 0x10Fu);
}

TEST_F(BlitTest, BarsCanBeLeftAsTheyAre) {
    const int w = 1300, h = 1000;
    std::vector<uint32_t> out(static_cast<size_t>(w) * h, 0xDEAD);
    // The final false turns off painting of the bars, while the picture and the cursor are still
    // drawn.
    presentBlit({out.data(), w, w, h}, fitLayout(w, h), pixels.data(), colours, {true, 0, 0}, false);
    EXPECT_EQ(out[0], 0xDEADu);
    EXPECT_EQ(out[static_cast<size_t>(500) * w + 5], 0xDEADu);
    EXPECT_EQ(out[static_cast<size_t>(h) * w - 1], 0xDEADu);
    EXPECT_EQ(out[static_cast<size_t>(20) * w + 10], colours.black);  // the cursor's hotspot
    EXPECT_EQ(out[static_cast<size_t>(979) * w + 1289], colours.palette[4]);
}

TEST_F(BlitTest, CursorIsCompositedScaledAtItsHotspotAndClipped) {
    const int w = 1280, h = 960;
    std::vector<uint32_t> plain = blit(w, h, {false, 0, 0});
    std::vector<uint32_t> out = blit(w, h, {true, 300, 200});
    auto at = [&](const std::vector<uint32_t>& v, int x, int y) { return v[static_cast<size_t>(y) * w + x]; };
    // Hotspot pixel is outline, its 2x2 block included; the body is white.
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) EXPECT_EQ(at(out, 600 + dx, 400 + dy), colours.black);
    EXPECT_EQ(at(out, 602, 404), colours.white);  // screen (301, 202)
    // Screen pixel (310, 200) lies in the sprite's top row, ten columns right of the hotspot.
    EXPECT_EQ(at(out, 620, 400), at(plain, 620, 400));  // see-through part of the sprite
    int changed = 0;
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] != plain[i]) {
            int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
            EXPECT_TRUE(x >= 600 && x < 600 + 2 * CursorWidth && y >= 400 && y < 400 + 2 * CursorHeight) << x << "," << y;
            ++changed;
        }
    // At scale 2 a sprite pixel covers four target pixels, so this asks for more than 60 visible
    // sprite pixels and fails if the cursor is barely drawn.
    EXPECT_GT(changed, 4 * 60);

    // At the bottom-right corner only the hotspot's pixel fits; nothing is written outside.
    std::vector<uint32_t> corner = blit(w, h, {true, 639, 479});
    EXPECT_EQ(at(corner, 1279, 959), colours.black);
    EXPECT_EQ(at(corner, 1277, 957), at(plain, 1277, 957));
}

TEST_F(BlitTest, WindowSmallerThanTheScreenShowsTheMiddle) {
    const int w = 600, h = 400;
    // Offsets of -20 and -40 show screen columns 20 to 619 and rows 40 to 439. The cursor at (639,
    // 479) is outside that part and must leave no trace.
    std::vector<uint32_t> out = blit(w, h, {true, 639, 479});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(out[static_cast<size_t>(y) * w + x], colours.palette[pixels[(y + 40) * ScreenWidth + x + 20]]);
}

TEST_F(BlitTest, PitchLargerThanTheWidthLeavesThePaddingAlone) {
    const int w = 640, h = 480, pitch = 650;
    std::vector<uint32_t> out(static_cast<size_t>(pitch) * h, 0xDEAD);
    // The cursor at column 635 reaches past the right edge, so its clip must use the width;
    // clipping at the pitch would spill into the padding.
    presentBlit({out.data(), pitch, w, h}, fitLayout(w, h), pixels.data(), colours, {true, 635, 0});
    for (int y = 0; y < h; ++y)
        for (int x = w; x < pitch; ++x) ASSERT_EQ(out[static_cast<size_t>(y) * pitch + x], 0xDEADu);
    EXPECT_EQ(out[635], colours.black);
    EXPECT_EQ(out[636], colours.palette[0]);
    EXPECT_EQ(out[639], colours.palette[2]);
    // One row down is one pitch further, so this is the outline at (636, 1).
    EXPECT_EQ(out[pitch + 636], colours.black);
}

TEST(ChangedRects, EachRunOfChangedRowsIsOneRectangleOverItsChangedColumns) {
    struct Change {
        int x, y;
    };
    struct Case {
        const char* what;
        std::vector<Change> changes;
        std::vector<ScreenRect> expected;
    };
    // Rectangles are x, y, width and height. Neighbouring changed rows merge and span their
    // outermost columns: 60 to 89 over rows 30 to 32 gives {60, 30, 30, 3}. An unchanged row
    // between them ends the run, so the diagonal stays three rectangles.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one pixel", {{5, 7}}, {{5, 7, 1, 1}}},
        {"corners of the screen", {{0, 0}, {639, 479}}, {{0, 0, 1, 1}, {639, 479, 1, 1}}},
        {"a cell's diagonal", {{60, 30}, {70, 40}, {89, 59}}, {{60, 30, 1, 1}, {70, 40, 1, 1}, {89, 59, 1, 1}}},
        {"rows in a run join", {{60, 30}, {89, 31}, {75, 32}}, {{60, 30, 30, 3}}},
        {"a whole row", {{0, 100}, {639, 100}}, {{0, 100, 640, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> before(ScreenWidth * ScreenHeight, 1), after = before;
        for (const Change& ch : c.changes) after[ch.y * ScreenWidth + ch.x] = 9;
        ScreenRect out[8];
        int n = changedRects(before.data(), after.data(), out, 8);
        EXPECT_EQ(std::vector<ScreenRect>(out, out + n), c.expected) << c.what;
    }
}

TEST(ChangedRects, BeyondTheLimitTheLastRectangleTakesInTheRest) {
    std::vector<uint8_t> before(ScreenWidth * ScreenHeight, 0), after = before;
    // Rows 0, 10, up to 90 change, each one column further right, so no two runs touch and three
    // slots cannot hold them all.
    for (int y = 0; y < 10; ++y) after[(y * 10) * ScreenWidth + y] = 1;  // ten runs
    ScreenRect out[3];
    ASSERT_EQ(changedRects(before.data(), after.data(), out, 3), 3);
    EXPECT_EQ(out[0], (ScreenRect{0, 0, 1, 1}));
    EXPECT_EQ(out[1], (ScreenRect{1, 10, 1, 1}));
    EXPECT_EQ(out[2], (ScreenRect{2, 20, 8, 71}));  // rows 20..90, columns 2..9
}

TEST(CursorBox, ClippedAtTheScreenEdge) {
    EXPECT_EQ(cursorBox(0, 0), (ScreenRect{0, 0, CursorWidth, CursorHeight}));
    // The box starts at the hotspot and is cut at the edges: 640 - 635 = 5 columns and 480 - 470 =
    // 10 rows remain.
    EXPECT_EQ(cursorBox(635, 470), (ScreenRect{635, 470, 5, 10}));
    EXPECT_EQ(cursorBox(639, 479), (ScreenRect{639, 479, 1, 1}));
}

// The system cursor is the composited arrow, pixel for pixel, at the scale.
TEST(CursorImage, IsTheCompositedArrowAtEveryScale) {
    for (int scale : {1, 2, 3, 4}) {
        std::vector<uint8_t> pixels(ScreenWidth * ScreenHeight, 0);
        const int w = 40 * scale, h = 40 * scale;
        std::vector<uint32_t> composited(static_cast<size_t>(ScreenWidth * scale) * ScreenHeight * scale);
        TargetColours colours{};
        colours.black = 0xFF000000u;
        colours.white = 0xFFFFFFFFu;
        // The whole background is 7, the same value cursorImage gets for see-through pixels, so
        // both pictures can be compared directly.
        for (auto& p : colours.palette) p = 7;
        const int pitch = ScreenWidth * scale;
        presentBlit({composited.data(), pitch, pitch, ScreenHeight * scale}, {scale, 0, 0}, pixels.data(), colours,
                    {true, 0, 0});
        // The image is packed, with rows of CursorWidth * scale pixels, unlike the composited
        // target, whose rows are a whole scaled screen wide.
        std::vector<uint32_t> image(static_cast<size_t>(CursorWidth * scale) * CursorHeight * scale);
        cursorImage(scale, 0xFF000000u, 0xFFFFFFFFu, 7, image.data());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The compared square may be larger than the sprite; beyond the sprite only
                // background is expected.
                uint32_t fromImage = x < CursorWidth * scale && y < CursorHeight * scale
                                         ? image[static_cast<size_t>(y) * CursorWidth * scale + x]
                                         : 7;
                ASSERT_EQ(fromImage, composited[static_cast<size_t>(y) * pitch + x])
                    << "scale " << scale << " at " << x << "," << y;
            }
    }
}

TEST_F(BlitTest, RegionsDrawOnlyTheirOwnBlocks) {
    const int w = 1280, h = 960;
    std::vector<uint32_t> out(static_cast<size_t>(w) * h, 0xDEAD);
    // Regions are in screen pixels, not window pixels: the first covers columns 299 to 301 and
    // rows 199 to 200, which scale 2 turns into 598 to 603 and 398 to 401. It includes the marked
    // pixel (300, 200), and the second region is the last corner.
    const ScreenRect regions[] = {{299, 199, 3, 2}, {639, 479, 1, 1}};
    presentBlit({out.data(), w, w, h}, {2, 0, 0}, pixels.data(), colours, {false, 0, 0}, false, regions);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx = x / 2, sy = y / 2;
            bool inside = (sx >= 299 && sx < 302 && sy >= 199 && sy < 201) || (sx == 639 && sy == 479);
            uint32_t expected = inside ? colours.palette[pixels[sy * ScreenWidth + sx]] : 0xDEAD;
            ASSERT_EQ(out[static_cast<size_t>(y) * w + x], expected) << x << "," << y;
        }
}

}  // namespace
}  // namespace vexilo
