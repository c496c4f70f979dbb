// The main screen's grid at its edges: moves of tiny, row-sized and huge
// libraries far beyond either end, and the click squares on every page.
#include "shell/grid_paging.h"

#include <gtest/gtest.h>

#include <climits>

namespace vexilo {
namespace {

class GridPagingTest : public ::testing::Test {
protected:
    void TearDown() override { firstShownIcon = 1; }
};

TEST_F(GridPagingTest, MovesStopAtIconOneAndAtTheLastIconsRow) {
    struct Case {
        int32_t first;
        int64_t rows;
        int32_t count;
        int32_t moved;
    };
    const Case cases[] = {
        {1, 13, 0, 1},          {1, 13, 21, 1},       // every icon on the first row
        // Every icon fits: the view stays, however far it is asked to go.
        {1, 13, 22, 1},         {1, 1, 22, 1},        {1, 1, 273, 1},  {1, 13, 273, 1},
        {1, INT64_MAX / 64, 273, 1},
        // A view already elsewhere (more icons once, none moved away) only
        // goes back.
        {22, 1, 22, 22},        {43, -1, 273, 22},
        {1, 1, 274, 22},        {1, 13, 274, 274},    {1, 13, 1000, 274},   {274, -13, 1000, 1},
        {253, -13, 1000, 1},    {22, -1, 1000, 1},    {1, -1, 1000, 1},
        {1, INT64_MAX / 64, 1000, 988}, {988, INT64_MIN / 64, 1000, 1},
        {1, 13, INT32_MAX, 274},
        {1, INT32_MAX, INT32_MAX, (INT32_MAX - 1) / 21 * 21 + 1},
        {43, 1, 30, 43}, {43, -1, 30, 22},  // a view past the last row: never further down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " by " << c.rows << " of " << c.count);
        EXPECT_EQ(scrolledFirst(c.first, c.rows, c.count), c.moved);
    }
}

TEST_F(GridPagingTest, TheLastPageEndsWithTheLastIconsRow) {
    struct Case {
        int32_t count;
        int32_t first;
    };
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{273, 1}, Case{274, 22}, Case{294, 22}, Case{295, 43},
                         Case{1000, 736}, Case{40000, 39733}}) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(lastPageFirst(c.count), c.first);
    }
}

// A click square lies one pixel left of and above its drawn square, on
// every page.
TEST_F(GridPagingTest, EveryClickPointSelectsTheIconDrawnOnePixelRightAndBelow) {
    for (int32_t first : {1, 22, 988}) {
        firstShownIcon = first;
        for (int y = GridClickArea.y1; y <= GridClickArea.y2; ++y)
            for (int x = GridClickArea.x1; x <= GridClickArea.x2; ++x) {
                const int32_t n = iconAt(MousePoint{static_cast<uint16_t>(x), static_cast<uint16_t>(y)});
                ASSERT_TRUE(n >= first && n < first + GridCells) << x << "," << y;
                const int left = cellX(n) + 1, top = cellY(n) + 1;
                ASSERT_TRUE(left <= x + 1 && x + 1 <= left + 29 && top <= y + 1 && y + 1 <= top + 29)
                    << x << "," << y << " gives " << n;
            }
    }
}

}  // namespace
}  // namespace vexilo
