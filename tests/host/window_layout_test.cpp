#include "host/window_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"

namespace vexilo {
namespace {

// The cases the web page's browser test reads too.
struct Cases {
    struct Layout {
        int line, w, h;
        double dpr;
        WindowLayout expected;
    };
    struct Point {
        int line, w, h;
        double dpr, px, py;
        ScreenPoint expected;
    };
    std::vector<Layout> layouts;
    std::vector<Point> points;
};

Cases readCases() {
    Cases cases;
    std::ifstream file(VEXILO_SOURCE_DIR "/tests/host/window_layout_cases.txt");
    EXPECT_TRUE(file) << "window_layout_cases.txt cannot be read";
    std::string text;
    for (int line = 1; std::getline(file, text); ++line) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream in(text);
        std::string kind, rest;
        in >> kind;
        if (kind == "layout") {
            Cases::Layout c{line, 0, 0, 0, {}};
            in >> c.w >> c.h >> c.dpr >> c.expected.x >> c.expected.y >> c.expected.width >> c.expected.height >>
                c.expected.upscale;
            EXPECT_TRUE(in && !(in >> rest)) << "line " << line << ": " << text;
            cases.layouts.push_back(c);
        } else if (kind == "point") {
            Cases::Point c{line, 0, 0, 0, 0, 0, {}};
            int sx = -1, sy = -1, outside = -1;
            in >> c.w >> c.h >> c.dpr >> c.px >> c.py >> sx >> sy >> outside;
            EXPECT_TRUE(in && !(in >> rest) && (outside == 0 || outside == 1)) << "line " << line << ": " << text;
            c.expected = {static_cast<uint16_t>(sx), static_cast<uint16_t>(sy), outside == 1};
            cases.points.push_back(c);
        } else {
            ADD_FAILURE() << "line " << line << ": unknown kind of case: " << text;
        }
    }
    return cases;
}

TEST(WindowLayout, CasesOfTheSharedTable) {
    const Cases cases = readCases();
    ASSERT_FALSE(cases.layouts.empty());
    ASSERT_FALSE(cases.points.empty());
    for (const Cases::Layout& c : cases.layouts)
        EXPECT_EQ(windowLayout(c.w, c.h, c.dpr), c.expected) << "line " << c.line;
    for (const Cases::Point& c : cases.points) {
        const ScreenPoint got = windowToScreen(windowLayout(c.w, c.h, c.dpr), c.px, c.py);
        EXPECT_EQ(got, c.expected) << "line " << c.line << ": " << c.px << "," << c.py << " gave " << got.x << ","
                                   << got.y << (got.outside ? " outside" : "");
    }
}

// Every window a screen or a browser may give: the picture is 4:3, centred,
// takes at least 90 % of the largest 4:3 area, and the upscale is the
// smallest whole factor that covers it in device pixels.
TEST(WindowLayout, FillsTheLargestFourByThreeArea) {
    for (double dpr : {1.0, 1.25, 2.0}) {
        for (int w = 640; w <= 3840; w += 37) {
            for (int h = 480; h <= 2160; h += 41) {
                const WindowLayout l = windowLayout(w, h, dpr);
                ASSERT_EQ(l.width * 3, l.height * 4) << w << "x" << h;
                const double largest = std::min(double(w), h * 4.0 / 3) * std::min(double(h), w * 3.0 / 4);
                ASSERT_GE(double(l.width) * l.height, 0.9 * largest) << w << "x" << h;
                ASSERT_LE(l.x + l.width, w);
                ASSERT_LE(l.y + l.height, h);
                ASSERT_LE(std::abs((w - l.width) - 2 * l.x), 1) << w << "x" << h;
                ASSERT_LE(std::abs((h - l.height) - 2 * l.y), 1) << w << "x" << h;
                ASSERT_GE(l.upscale * ScreenWidth, l.width * dpr) << w << "x" << h << " at " << dpr;
                ASSERT_LT((l.upscale - 1) * ScreenWidth, l.width * dpr) << w << "x" << h << " at " << dpr;
            }
        }
    }
}

// Along a row of window pixels the screen pixels follow one another without
// a gap (below scale 1, by steps of the fewest pixels that scale allows),
// each as wide as the scale allows (its floor or its ceiling), and the
// first and the last pixel of the picture are screen columns 0 and 639.
TEST(WindowLayout, WindowPixelsCoverEveryScreenPixelEvenly) {
    for (int w : {384, 640, 1000, 1300, 1366, 1920, 2560, 3840}) {
        const int h = w * 9 / 16 < 288 ? 288 : w * 9 / 16;
        const WindowLayout l = windowLayout(w, h);
        const double scale = double(l.width) / ScreenWidth;
        std::vector<int> widths(ScreenWidth, 0);
        int previous = -1;
        for (int px = 0; px < w; ++px) {
            const ScreenPoint p = windowPixelToScreen(l, px, l.y + l.height / 2);
            const bool inPicture = px >= l.x && px < l.x + l.width;
            ASSERT_EQ(p.outside, !inPicture) << w << ": pixel " << px;
            if (!inPicture) continue;
            const int step = p.x - previous;
            const int longest = scale >= 1 ? 1 : int(std::ceil(1 / scale));
            ASSERT_TRUE(step >= (scale >= 1 ? 0 : 1) && step <= longest) << w << ": pixel " << px;
            previous = p.x;
            ++widths[p.x];
        }
        EXPECT_EQ(previous, ScreenWidth - 1) << w;
        for (int x = 0; x < ScreenWidth; ++x) {
            if (scale >= 1) {
                ASSERT_GE(widths[x], int(scale)) << w << ": column " << x;
            }
            ASSERT_LE(widths[x], int(scale) + 1) << w << ": column " << x;
        }
    }
}

// Where the host puts the pointer for a screen pixel is on that pixel (at
// scales of 1 and more: a smaller picture has no window pixel for some).
TEST(WindowLayout, MovingThePointerToAScreenPixelLandsOnIt) {
    for (auto [w, h] : {std::pair{640, 480}, {1300, 740}, {1366, 768}, {1920, 1080}, {3840, 2160}, {1000, 480}}) {
        const WindowLayout l = windowLayout(w, h);
        for (int sy = 0; sy < ScreenHeight; ++sy)
            for (int sx = 0; sx < ScreenWidth; ++sx) {
                const WindowPixel p = screenToWindowPixel(l, sx, sy);
                const ScreenPoint back = windowPixelToScreen(l, p.x, p.y);
                ASSERT_EQ(back, (ScreenPoint{uint16_t(sx), uint16_t(sy), false})) << w << "x" << h << ": " << sx << "," << sy;
            }
    }
}

TEST(WindowLayout, TooSmallAWindowShowsNothingAndEverythingIsOutside) {
    const WindowLayout l = windowLayout(3, 100);
    EXPECT_EQ(l.width, 0);
    EXPECT_EQ(l.height, 0);
    EXPECT_EQ(l.upscale, 1);
    EXPECT_TRUE(windowToScreen(l, 1, 1).outside);
    EXPECT_TRUE(windowToScreen(windowLayout(0, 0), 0, 0).outside);
}

}  // namespace
}  // namespace vexilo
