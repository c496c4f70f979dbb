// Lines: exact pixels, all octants, clipping against the unclipped line, and
// far-away end points that must be clipped without walking to them.
#include <climits>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <utility>

#include "graph_test_support.h"
#include "support/lit_pixels.h"

namespace vexilo::test {
namespace {

using Wide = __int128;

// 64 bits hold the end points of any int line and also their differences, which reach 2^32 - 1. On
// a tie, as in a 50 by 50 diagonal, x counts as the major axis.
struct Segment {
    int64_t x1, y1, x2, y2;
    bool xMajor() const { return std::llabs(x2 - x1) >= std::llabs(y2 - y1); }
};

// Whether (px, py) lies within half a pixel of the ideal line, measured
// across the major axis.
bool nearIdeal(const Segment& s, int64_t px, int64_t py) {
    // For far end points a product of two differences can reach about 2^63, and it is doubled
    // below, so the arithmetic needs 128 bits.
    const Wide dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    // cross divided by the major length is the distance from the ideal line along the minor axis.
    // For (0, 0)-(5, 2), pixel (2, 1) gives 1 * 5 - 2 * 2 = 1, and 2 <= 5 passes; pixel (2, 0)
    // gives 4 after the sign is dropped, and 8 > 5 fails.
    Wide cross = Wide(py - s.y1) * dx - Wide(px - s.x1) * dy;
    if (cross < 0) cross = -cross;
    const Wide major = s.xMajor() ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
    // Doubling instead of dividing keeps the test exact; a pixel exactly half a pixel away still
    // passes.
    return 2 * cross <= major;
}

// Checks the shape of a drawn line: one pixel per major coordinate, each
// within half a pixel of the ideal line, neighbours 8-connected.
::testing::AssertionResult wellFormed(const Segment& s, const Points& lit) {
    std::map<int, int> byMajor;
    for (const auto& [x, y] : lit) {
        if (!nearIdeal(s, x, y)) return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is off the line";
        const int major = s.xMajor() ? x : y, minor = s.xMajor() ? y : x;
        // emplace refuses a key it already has, which is how a second pixel in the same column
        // (x-major) or row (y-major) is noticed.
        if (!byMajor.emplace(major, minor).second)
            return ::testing::AssertionFailure() << "two pixels at major coordinate " << major;
    }
    // The map is sorted by major coordinate, so neighbours in it must be neighbours on the line.
    // The first condition guards std::next against an empty map. No pixels, or just one, pass as
    // well formed, so callers check the count or emptiness themselves.
    for (auto it = byMajor.begin(); it != byMajor.end() && std::next(it) != byMajor.end(); ++it) {
        const auto next = std::next(it);
        if (next->first != it->first + 1 || std::abs(next->second - it->second) > 1)
            return ::testing::AssertionFailure() << "gap after major coordinate " << it->first;
    }
    return ::testing::AssertionSuccess();
}

using LineTest = GraphTest;

// The second case is the first with its ends swapped and must give the same pixels. On (0, 0)-(5,
// 2) the ideal y at x = 1 to 4 is 0.4, 0.8, 1.2 and 1.6, which rounds to 0, 1, 1 and 2.
TEST_F(LineTest, ExactPixelsOfShortLines) {
    const struct {
        int x1, y1, x2, y2;
        Points want;
    } cases[] = {
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {5, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {0, 0, 2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {10, 3, 7, 0, {{10, 3}, {9, 2}, {8, 1}, {7, 0}}},
        {4, 9, 4, 9, {{4, 9}}},
        {6, 1, 2, 1, {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}},
        {0, 4, 0, 1, {{0, 1}, {0, 2}, {0, 3}, {0, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Line(" << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2 << ")");
        graph::reset();
        SetColor(White);
        Line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(litPixels(), c.want);
    }
}

TEST_F(LineTest, AllOctantsBothWaysDrawBothEndsAndAWellFormedLine) {
    // Each span is a width and a height; the signs mirror it into four quadrants, and having both
    // {50, 20} and {20, 50} covers all eight octants. The longest reach is 97 from (320, 240), so
    // nothing is clipped.
    const std::pair<int, int> spans[] = {{50, 20}, {20, 50}, {50, 50}, {50, 0}, {0, 50}, {97, 13}, {1, 96}};
    const int cx = 320, cy = 240;
    for (const auto& [a, b] : spans)
        for (const int sx : {1, -1})
            for (const int sy : {1, -1})
                for (const bool reversed : {false, true}) {
                    Segment s{cx, cy, cx + sx * a, cy + sy * b};
                    // The braces build a new Segment from the old values before it is assigned, so
                    // the swap needs no temporary.
                    if (reversed) s = {s.x2, s.y2, s.x1, s.y1};
                    SCOPED_TRACE(testing::Message() << "(" << s.x1 << ", " << s.y1 << ")-(" << s.x2 << ", " << s.y2 << ")");
                    graph::reset();
                    SetColor(LightGreen);
                    Line(int(s.x1), int(s.y1), int(s.x2), int(s.y2));
                    const Points lit = litPixels();
                    EXPECT_EQ(graph::pixelAt(int(s.x1), int(s.y1)), LightGreen);
                    EXPECT_EQ(graph::pixelAt(int(s.x2), int(s.y2)), LightGreen);
                    // One pixel per step of the major axis, both ends included: a 50 by 20 span
                    // lights 51.
                    EXPECT_EQ(lit.size(), size_t(std::max(a, b) + 1));
                    EXPECT_TRUE(wellFormed(s, lit));
                }
}

// A line clipped by a small viewport shows exactly the pixels that the same
// line drawn on the whole screen has inside that viewport.
TEST_F(LineTest, ClippingKeepsThePixelsOfTheUnclippedLine) {
    const Box view{250, 200, 309, 239};  // 60x40, origin (250, 200)
    // The fixed seed repeats the same lines on every run of the same build, so a failure can be
    // reproduced.
    std::mt19937 random(12345);
    // Relative to the view, this range reaches beyond all four sides, yet the absolute ends stay
    // within x 100 to 460 and y 50 to 410. The reference line is therefore never cut by the
    // screen.
    std::uniform_int_distribution<int> coordinate(-150, 210);
    for (int n = 0; n < 1500; ++n) {
        // Separate declarators are evaluated in order, so the four draws always go to x1, y1, x2,
        // y2. As arguments of one call their order would not be fixed.
        const int x1 = coordinate(random), y1 = coordinate(random), x2 = coordinate(random), y2 = coordinate(random);
        graph::reset();
        SetColor(White);
        Line(view.x1 + x1, view.y1 + y1, view.x1 + x2, view.y1 + y2);
        Points want;
        for (const auto& p : litPixels())
            if (view.contains(p.first, p.second)) want.insert(p);

        // Wipes the reference line, so that only the clipped one is compared. A clipper that
        // rounded afresh from the point where the line enters the view could light other pixels
        // than the reference has.
        graph::reset();
        SetViewPort(view.x1, view.y1, view.x2, view.y2, true);
        SetColor(White);
        Line(x1, y1, x2, y2);
        ASSERT_EQ(litPixels(), want) << "Line(" << x1 << ", " << y1 << ", " << x2 << ", " << y2 << ")";
    }
}

TEST_F(LineTest, LinesNearAndBeyondEachViewportEdge) {
    // Viewport (100, 50)-(199, 149); lines are relative to it, expectations absolute.
    Points topEdge, leftEdge, diagonal, cornerRun;
    for (int x = 100; x <= 199; ++x) topEdge.insert({x, 50});
    for (int y = 50; y <= 149; ++y) leftEdge.insert({100, y});
    for (int k = 0; k <= 99; ++k) diagonal.insert({100 + k, 50 + k});
    for (int k = 90; k <= 99; ++k) cornerRun.insert({100 + k, 50 + k});
    const Points none, corner = {{100, 50}};
    const struct {
        const char* name;
        int x1, y1, x2, y2;
        // A reference, so the point sets above must outlive the table.
        const Points& want;
    } cases[] = {
        {"along the top edge, overlong", -50, 0, 150, 0, topEdge},
        {"along the left edge, overlong", 0, -10, 0, 120, leftEdge},
        {"just above the top edge", 0, -1, 99, -1, none},
        {"just below the bottom edge", 0, 100, 99, 100, none},
        {"just left of the left edge", -1, 0, -1, 99, none},
        {"just right of the right edge", 100, 0, 100, 99, none},
        {"corner to corner", 0, 0, 99, 99, diagonal},
        {"out through the bottom-right corner", 90, 90, 110, 110, cornerRun},
        {"grazing the top-left corner", -5, 5, 5, -5, corner},
    };
    // The grazing line keeps x + y = 0, so (0, 0) is its only point with neither coordinate
    // negative: one pixel, absolute (100, 50).
    for (const auto& c : cases) {
        graph::reset();
        SetViewPort(100, 50, 199, 149, true);
        SetColor(White);
        Line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(litPixels(), c.want) << c.name;
    }
}

TEST_F(LineTest, FarEndPointsAreClippedExactly) {
    // Lines with equal coordinates, or with one constant coordinate, have no rounding, so the
    // expected pixels can be listed outright.
    Points diagonal, row, column, inView;
    for (int k = 0; k <= 479; ++k) diagonal.insert({k, k});
    for (int x = 0; x <= 639; ++x) row.insert({x, 240});
    for (int y = 0; y <= 479; ++y) column.insert({320, y});
    for (int k = 0; k <= 99; ++k) inView.insert({100 + k, 100 + k});
    const struct {
        int x1, y1, x2, y2;
        const Points& want;
        bool inViewport;
    } cases[] = {
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, diagonal, false},
        {INT_MAX, INT_MAX, INT_MIN, INT_MIN, diagonal, false},
        {INT_MIN, 240, INT_MAX, 240, row, false},
        {320, INT_MAX, 320, INT_MIN, column, false},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, inView, true},
    };
    for (const auto& c : cases) {
        graph::reset();
        // Here the line is relative to origin (100, 100), so its far end lies beyond INT_MAX in
        // absolute terms; the visible part must still be the exact diagonal.
        if (c.inViewport) SetViewPort(100, 100, 199, 199, true);
        SetColor(White);
        Line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(litPixels(), c.want) << "Line(" << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2 << ")";
    }
}

// These slopes do round, so the pixels are checked against the ideal line instead of a list. {0,
// INT_MIN, 1, INT_MAX} passes x = 0.5 just before y = 0, so its visible pixels are in column 1.
TEST_F(LineTest, FarLinesCrossingTheScreenAreWellFormed) {
    const Segment cases[] = {
        {INT_MIN, 0, INT_MAX, 479},
        {INT_MIN, 479, INT_MAX, 0},
        {0, INT_MIN, 1, INT_MAX},
        {639, INT_MIN, 0, INT_MAX},
        {-1000000000, -700000000, 1000000000, 700000000},
        {-3, INT_MIN, 700, INT_MAX},
        {INT_MIN / 2, INT_MAX, INT_MAX / 2 + 1000, INT_MIN},
    };
    for (const Segment& s : cases) {
        SCOPED_TRACE(testing::Message() << "(" << s.x1 << ", " << s.y1 << ")-(" << s.x2 << ", " << s.y2 << ")");
        graph::reset();
        SetColor(White);
        Line(int(s.x1), int(s.y1), int(s.x2), int(s.y2));
        const Points lit = litPixels();
        // Needed besides wellFormed, which accepts an empty set.
        EXPECT_FALSE(lit.empty());
        EXPECT_TRUE(wellFormed(s, lit));
    }
}

TEST_F(LineTest, FarLinesMissingTheScreenDrawNothing) {
    // The first four lie wholly beyond one side of the screen. The last two have bounding boxes
    // that touch it, so comparing the ends with the edges cannot reject them: (-2, 0)-(0, -2) goes
    // through (-1, -1).
    const Segment cases[] = {
        {INT_MIN, -1, INT_MAX, -1},
        {INT_MIN, INT_MIN, -1, INT_MAX},
        {640, INT_MIN, INT_MAX, INT_MAX},
        {INT_MIN, 480, INT_MAX, INT_MAX},
        {-2, 0, 0, -2},  // passes the corner diagonally outside
        {INT_MIN, INT_MAX, INT_MAX, INT_MIN + 3000},  // passes some 1500 pixels below
    };
    for (const Segment& s : cases) {
        graph::reset();
        SetColor(White);
        Line(int(s.x1), int(s.y1), int(s.x2), int(s.y2));
        EXPECT_TRUE(litPixels().empty()) << "(" << s.x1 << ", " << s.y1 << ")-(" << s.x2 << ", " << s.y2 << ")";
    }
}

}  // namespace
}  // namespace vexilo::test
