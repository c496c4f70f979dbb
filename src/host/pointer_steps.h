// Between two sampled pointer positions the pointer goes along the straight
// line between them, one screen pixel a step, so that a fast drag paints
// exactly the cells that line crosses, whichever host sampled it.
#pragma once

#include <cstdint>

namespace vexilo {

// The pixels of the line from one point to another (Bresenham's), the
// start left out: each step is the next one, the last is the end point.
class StraightLine {
public:
    StraightLine() = default;
    StraightLine(uint16_t fromX, uint16_t fromY, uint16_t toX, uint16_t toY);
    bool done() const { return x_ == toX_ && y_ == toY_; }
    // Moves to the next pixel; precondition: !done().
    void step();
    uint16_t x() const { return static_cast<uint16_t>(x_); }
    uint16_t y() const { return static_cast<uint16_t>(y_); }

private:
    int x_ = 0, y_ = 0, toX_ = 0, toY_ = 0;
    int dx_ = 0, dy_ = 0, sx_ = 0, sy_ = 0, error_ = 0;
};

}  // namespace vexilo
