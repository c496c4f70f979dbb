// The screen's pixels that are not black, for tests that compare what was
// drawn against the exact set it should be.
#pragma once

#include <set>
#include <utility>

#include "ui/graph/graph.h"

namespace vexilo::test {

using Points = std::set<std::pair<int, int>>;

inline Points litPixels() {
    Points lit;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (graph::pixelAt(x, y) != 0) lit.insert({x, y});
    return lit;
}

}  // namespace vexilo::test
