// Where the grid's cells lie: from the first shown icon on, and off the
// screen above and far below it.
#include "library/grid_view.h"

#include <gtest/gtest.h>

#include <climits>

namespace vexilo {
namespace {

// firstShownIcon is global and moves every cell's origin, so it goes back to 1 after each test for
// the tests that follow.
class GridViewTest : public ::testing::Test {
protected:
    void TearDown() override { firstShownIcon = 1; }
};

// A cell further down counts as on the screen while its origin is, even if its lower edge is cut
// off: icon 336 at y = 451 does, 337 at 481 does not. Icon 273, seen from 274, would reach down to
// y = 1 and still counts as off.
TEST_F(GridViewTest, CellsLieFromTheFirstShownIconAndOnlyThoseFromItOnAreOnTheScreen) {
    struct Case {
        int32_t first, n;
        int x, y;
        bool onScreen;
    };
    const Case cases[] = {
        {1, 1, 1, 1, true},        {1, 273, 601, 361, true},   {1, 274, 1, 391, true},
        {1, 295, 1, 421, true},    {1, 336, 601, 451, true},   {1, 337, 1, 481, false},
        {274, 274, 1, 1, true},    {274, 300, 151, 31, true},  {274, 547, 1, 391, true},
        {274, 273, 601, -29, false},  // the row just above the grid
        {274, 1, 1, -389, false},
        {1, INT32_MAX, 0, 0, false},  // far below; no overflow in getting there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "icon " << c.n << " from " << c.first);
        firstShownIcon = c.first;
        // No real origin is (0, 0), as x is at least 1, so that pair marks the case where only the
        // direction is checked.
        if (c.x != 0 || c.y != 0) {
            EXPECT_EQ(cellX(c.n), c.x);
            EXPECT_EQ(cellY(c.n), c.y);
        } else {
            EXPECT_GT(cellY(c.n), 480);
        }
        EXPECT_EQ(cellOnScreen(c.n), c.onScreen);
    }
}

}  // namespace
}  // namespace vexilo
