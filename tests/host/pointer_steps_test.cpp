#include "host/pointer_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace vexilo {
namespace {

// Every step moves one pixel along the line's longer axis and at most one
// along the other, never farther than half a pixel from the ideal line,
// and the last lands on the end: the pixels a ruler's line would colour.
TEST(StraightLine, StepsAPixelAtATimeAlongTheLineInEveryDirection) {
    struct Case {
        int fromX, fromY, toX, toY;
    };
    const Case cases[] = {
        {100, 100, 100, 100}, {100, 100, 101, 100}, {100, 100, 99, 101}, {5, 5, 25, 10},
        {25, 10, 5, 5},       {0, 0, 639, 479},     {639, 479, 0, 0},    {300, 50, 310, 400},
        {310, 400, 300, 50},  {0, 479, 639, 0},     {200, 200, 200, 0},  {200, 200, 0, 200},
        {3, 200, 0, 180},     {50, 60, 90, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fromX << "," << c.fromY << " -> " << c.toX << "," << c.toY);
        const int dx = c.toX - c.fromX, dy = c.toY - c.fromY;
        const int longer = std::max(std::abs(dx), std::abs(dy));
        StraightLine line(static_cast<uint16_t>(c.fromX), static_cast<uint16_t>(c.fromY),
                          static_cast<uint16_t>(c.toX), static_cast<uint16_t>(c.toY));
        int x = c.fromX, y = c.fromY, steps = 0;
        while (!line.done() && steps <= longer) {
            line.step();
            ++steps;
            const int sx = line.x() - x, sy = line.y() - y;
            EXPECT_LE(std::abs(sx), 1);
            EXPECT_LE(std::abs(sy), 1);
            EXPECT_EQ(std::max(std::abs(sx), std::abs(sy)), 1);
            x = line.x();
            y = line.y();
            // Distance from the ideal line along the shorter axis.
            if (std::abs(dx) >= std::abs(dy)) {
                const double ideal = c.fromY + static_cast<double>(x - c.fromX) * dy / dx;
                EXPECT_LE(std::abs(y - ideal), 0.5) << "at " << x << "," << y;
            } else {
                const double ideal = c.fromX + static_cast<double>(y - c.fromY) * dx / dy;
                EXPECT_LE(std::abs(x - ideal), 0.5) << "at " << x << "," << y;
            }
        }
        EXPECT_EQ(steps, longer);
        EXPECT_EQ(x, c.toX);
        EXPECT_EQ(y, c.toY);
    }
}

}  // namespace
}  // namespace vexilo
