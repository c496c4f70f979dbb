/*
 * Walks a line with integers alone; the constructor sets up the error term that each step then
 * updates.
 */
#include "host/pointer_steps.h"

#include <cstdlib>

namespace vexilo {

StraightLine::StraightLine(uint16_t fromX, uint16_t fromY, uint16_t toX, uint16_t toY)
    : x_(fromX), y_(fromY), toX_(toX), toY_(toY) {
    dx_ = std::abs(toX_ - x_);
    dy_ = -std::abs(toY_ - y_);
    sx_ = x_ < toX_ ? 1 : -1;
    sy_ = y_ < toY_ ? 1 : -1;
    error_ = dx_ + dy_;
}

void StraightLine::step() {
    // Both tests need the old error; a diagonal step passes both.
    const int twice = 2 * error_;
    if (twice >= dy_) {
        error_ += dy_;
        x_ += sx_;
    }
    if (twice <= dx_) {
        error_ += dx_;
        y_ += sy_;
    }
}

}  // namespace vexilo
