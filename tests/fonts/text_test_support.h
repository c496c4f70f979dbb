// Fixture and framebuffer helpers for the text tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>
#include <vector>

#include "ui/fonts/stroke_font.h"
#include "ui/graph/graph.h"

namespace vexilo::test {

// The lit (non-zero) pixels' bounding box, absolute screen coordinates.
struct Ink {
    int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
    int count = 0;
    bool empty() const { return count == 0; }
};

inline Ink inkOnScreen() {
    Ink ink;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (graph::pixelAt(x, y) != 0) {
                ++ink.count;
                ink.x1 = std::min(ink.x1, x);
                ink.x2 = std::max(ink.x2, x);
                ink.y1 = std::min(ink.y1, y);
                ink.y2 = std::max(ink.y2, y);
            }
    return ink;
}

inline std::vector<uint8_t> screenCopy() {
    const uint8_t* p = graph::pixels();
    return std::vector<uint8_t>(p, p + ScreenWidth * ScreenHeight);
}

// Fresh graphics mode and the text style before any SetTextStyle.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        graph::reset();
        int driver = VGA, mode = VGAHi;
        InitGraph(driver, mode, "");
        fonts::resetTextStyle();
    }
    void TearDown() override {
        graph::reset();
        fonts::resetTextStyle();
    }
    // Black screen, full-screen viewport, style kept.
    static void clearScreen() {
        SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
        ClearViewPort();
    }
};

}  // namespace vexilo::test
