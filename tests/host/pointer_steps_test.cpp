#include "host/pointer_steps.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vexilo {
namespace {

// Every step moves at most PointerStep pixels on each axis and the last
// one lands exactly on the target, whichever way the pointer goes.
TEST(PointerSteps, StepsOfAtMostFourPixelsEndOnTheTarget) {
    struct Case {
        uint16_t fromX, fromY, toX, toY;
        int steps;
    };
    const Case cases[] = {
        {100, 100, 100, 100, 1}, {100, 100, 104, 100, 1}, {100, 100, 105, 97, 2},
        {0, 0, 639, 479, 160},   {639, 479, 0, 0, 160},   {3, 200, 0, 180, 5},
    };
    for (const Case& c : cases) {
        MouseState m;
        m.x = c.fromX;
        m.y = c.fromY;
        int steps = 0;
        bool pending = true;
        while (pending && steps < 1000) {
            const uint16_t x = m.x, y = m.y;
            pending = stepPointerToward(m, c.toX, c.toY);
            ++steps;
            EXPECT_LE(std::abs(m.x - x), PointerStep);
            EXPECT_LE(std::abs(m.y - y), PointerStep);
        }
        EXPECT_EQ(steps, c.steps) << c.toX << "," << c.toY;
        EXPECT_EQ(m.x, c.toX);
        EXPECT_EQ(m.y, c.toY);
    }
}

}  // namespace
}  // namespace vexilo
