// Shared fixture and framebuffer helpers for the graphics tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ui/graph/graph.h"

namespace vexilo::test {

using Picture = std::vector<uint8_t>;

inline Picture snapshot() {
    const uint8_t* p = graph::pixels();
    return Picture(p, p + ScreenWidth * ScreenHeight);
}

inline uint8_t at(const Picture& picture, int x, int y) { return picture[static_cast<size_t>(y) * ScreenWidth + x]; }

inline int countColour(int colour) {
    int n = 0;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) n += graph::pixelAt(x, y) == colour;
    return n;
}

// An inclusive absolute rectangle.
struct Box {
    int x1, y1, x2, y2;
    bool contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// Every pixel inside box has colour inside, every other one colour outside.
inline ::testing::AssertionResult screenIs(const Box& box, int inside, int outside) {
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) {
            const int want = box.contains(x, y) ? inside : outside;
            if (graph::pixelAt(x, y) != want)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                                     << int(graph::pixelAt(x, y)) << ", want " << want;
        }
    return ::testing::AssertionSuccess();
}

// Fresh graphics mode for every test: black screen, start state.
class GraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        graph::reset();
        int driver = VGA, mode = VGAHi;
        InitGraph(driver, mode, "");
        ASSERT_EQ(GraphResult(), grOk);
    }
    void TearDown() override { graph::reset(); }

    // Paints the whole screen one colour, leaving the viewport full-screen.
    static void paintScreen(int colour) {
        SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
        SetColor(colour);
        for (int y = 0; y <= GetMaxY(); ++y) Line(0, y, GetMaxX(), y);
    }
};

}  // namespace vexilo::test
