// The whole-picture operations and the random dot, on recordBuffer alone.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "editor/dot_random.h"
#include "editor/editing_ops.h"
#include "library/icon_record.h"
#include "ui/graph/graph.h"
#include "editor_test_steps.h"

namespace vexilo {
namespace {

using testing::patterned;

// A whole picture that is clear except for one pixel, so comparing all its bytes also catches any
// stray pixel an operation leaves behind. Coordinates run from 1 to 30.
IconImage onlyPixel(int x, int y, uint8_t slot) {
    IconImage p;
    p.bytes.fill(ClearPixel);
    p.at(x, y) = slot;
    return p;
}

// Each test starts from the patterned picture on a fresh graphics screen. The screen is needed
// because randomDot and redrawEditorGrid draw as well as change the record.
class EditingOps : public ::testing::Test {
protected:
    void SetUp() override {
        graph::reset();
        int driver = VGA, mode = VGAHi;
        InitGraph(driver, mode, "");
        recordBuffer.pixels = patterned();
        // Set to a nonzero mark so the tests can see that the operations change the pixels but
        // leave this field alone.
        recordBuffer.deleted = 1;
    }
    IconImage& picture() { return recordBuffer.pixels; }
};

TEST_F(EditingOps, FlipsMirrorEveryColumnOrRow) {
    const IconImage before = patterned();
    flipVertical();
    for (int x = 1; x <= 30; ++x)
        for (int y = 1; y <= 30; ++y) ASSERT_EQ(picture().at(x, y), before.at(31 - x, y)) << x << "," << y;
    // A flip is its own inverse, so a second one must restore every byte.
    flipVertical();
    EXPECT_EQ(picture().bytes, before.bytes);

    flipHorizontal();
    for (int x = 1; x <= 30; ++x)
        for (int y = 1; y <= 30; ++y) ASSERT_EQ(picture().at(x, y), before.at(x, 31 - y)) << x << "," << y;
    flipHorizontal();
    EXPECT_EQ(picture().bytes, before.bytes);
    EXPECT_EQ(recordBuffer.deleted, 1);
}

// With 30 columns there is no centre column: 15 and 16 are the innermost pair (31 - 15 = 16) and
// must swap, which a loop ending one pair early would miss. The rows 4 and 9 differ so each pixel
// can be followed separately.
TEST_F(EditingOps, FlipVerticalSwapsTheMiddleColumns) {
    recordBuffer.pixels = onlyPixel(15, 4, 2);
    picture().at(16, 9) = 3;
    flipVertical();
    EXPECT_EQ(picture().at(16, 4), 2);
    EXPECT_EQ(picture().at(15, 9), 3);
    EXPECT_EQ(picture().at(15, 4), ClearPixel);
    EXPECT_EQ(picture().at(16, 9), ClearPixel);
}

TEST_F(EditingOps, RotationTurnsAnticlockwise) {
    const IconImage before = patterned();
    rotatePicture();
    // The old pixel (X, Y) ends at (Y, 31 - X).
    for (int x = 1; x <= 30; ++x)
        for (int y = 1; y <= 30; ++y) ASSERT_EQ(picture().at(y, 31 - x), before.at(x, y)) << x << "," << y;
    EXPECT_EQ(recordBuffer.deleted, 1);

    rotatePicture();
    // A copy, because picture() is a reference into recordBuffer, which the next line overwrites.
    // Two turns take (X, Y) to (Y, 31 - X) and then to (31 - X, 31 - Y), the same place both flips
    // give.
    IconImage twice = picture();
    recordBuffer.pixels = before;
    flipVertical();
    flipHorizontal();
    EXPECT_EQ(twice.bytes, picture().bytes) << "two turns are both flips";

    recordBuffer.pixels = before;
    for (int i = 0; i < 4; ++i) rotatePicture();
    EXPECT_EQ(picture().bytes, before.bytes);
}

TEST_F(EditingOps, RotationMovesSinglePixels) {
    struct Case {
        int x, y, toX, toY;
    };
    // The four corners and one inner pixel: (4, 9) goes to column 9, row 31 - 4 = 27.
    const Case cases[] = {{30, 1, 1, 1}, {1, 1, 1, 30}, {30, 30, 30, 1}, {1, 30, 30, 30}, {4, 9, 9, 27}};
    for (const Case& c : cases) {
        recordBuffer.pixels = onlyPixel(c.x, c.y, 5);
        rotatePicture();
        EXPECT_EQ(picture().bytes, onlyPixel(c.toX, c.toY, 5).bytes) << c.x << "," << c.y;
    }
}

TEST_F(EditingOps, RowLineBecomesColumnLine) {
    // A line in row 15 with its right end marked: after the turn it stands
    // in column 15, the marked end at the top.
    picture().bytes.fill(ClearPixel);
    for (int x = 1; x <= 30; ++x) picture().at(x, 15) = 4;
    picture().at(30, 15) = 9;
    rotatePicture();
    for (int x = 1; x <= 30; ++x)
        for (int y = 1; y <= 30; ++y) {
            // The marked end (30, 15) lands at (15, 31 - 30) = (15, 1).
            const uint8_t want = x != 15 ? ClearPixel : (y == 1 ? 9 : 4);
            ASSERT_EQ(picture().at(x, y), want) << x << "," << y;
        }
}

TEST_F(EditingOps, FillSetsEveryPixelWhateverItWas) {
    for (uint8_t slot : {uint8_t{0}, uint8_t{7}, ClearPixel}) {
        // Restored for each slot, so a fill that skips pixels cannot pass on what an earlier fill
        // left.
        recordBuffer.pixels = patterned();
        fillPicture(slot);
        for (uint8_t v : picture().bytes) ASSERT_EQ(v, slot);
    }
    EXPECT_EQ(recordBuffer.deleted, 1);
}

TEST(DotRandom, SameSequenceAfterEveryStartAndUniform) {
    resetRandom();
    std::vector<uint32_t> first;
    for (int i = 0; i < 200; ++i) first.push_back(randomBelow(30));
    resetRandom();
    std::vector<uint32_t> second;
    for (int i = 0; i < 200; ++i) second.push_back(randomBelow(30));
    EXPECT_EQ(first, second);
    EXPECT_GT(std::set<uint32_t>(first.begin(), first.end()).size(), 20u) << "not a constant";

    // These draws carry on from the second run without a reset. As the sequence repeats from its
    // start, the counts are the same on every run and the bounds cannot fail by chance.
    std::array<int, 30> counts{};
    for (int i = 0; i < 30000; ++i) {
        const uint32_t v = randomBelow(30);
        // Stops the test before a value out of range could index past counts.
        ASSERT_LT(v, 30u);
        ++counts[v];
    }
    // 1000 expected per value; 6 standard deviations (~31) either way.
    for (int c : counts) {
        EXPECT_GT(c, 810);
        EXPECT_LT(c, 1190);
    }
}

TEST_F(EditingOps, RandomDotDrawsColumnThenRow) {
    resetRandom();
    std::vector<std::pair<int, int>> expected;
    for (int i = 0; i < 5; ++i) {
        // Two separate statements fix the order of the draws, column first; adding 1 turns 0..29
        // into 1..30.
        const int x = static_cast<int>(randomBelow(30)) + 1;
        const int y = static_cast<int>(randomBelow(30)) + 1;
        expected.emplace_back(x, y);
    }
    // Rewinds the generator so that randomDot makes the same draws as the loop above.
    resetRandom();
    for (const auto& [x, y] : expected) {
        picture().bytes.fill(ClearPixel);
        // Wipes the previous dot from the screen too; otherwise a repeated position could pass the
        // pixel checks on old paint.
        redrawEditorGrid();
        randomDot(11);
        EXPECT_EQ(picture().bytes, onlyPixel(x, y, 11).bytes) << x << "," << y;
        // Shown at once in the magnified cell and the preview.
        EXPECT_EQ(graph::pixelAt(10 * x + 25, 10 * y + 55), colourMap[11]);
        EXPECT_EQ(graph::pixelAt(x + 20, y + 20), colourMap[11]);
    }
    EXPECT_EQ(recordBuffer.deleted, 1);
}

}  // namespace
}  // namespace vexilo
