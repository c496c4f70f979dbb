/*
 * Draws single grid cells with drawCell and compares the screen, pixel by pixel, with what the
 * icon's record, the colour map and the selection call for. Each test appends its icons to the
 * work file, sets selectedIcon or the viewport if it needs them, draws, and reads the pixels back.
 * The record buffer is checked as well where it matters which icon was read, or whether one was
 * read at all. The library, the selection and the drawing colour are shared state, so they must be
 * set before drawCell runs.
 */
#include "library/grid_cell.h"

#include <gtest/gtest.h>

#include "library/work_file.h"
#include "shell/screen_fixture.h"

namespace vexilo {
namespace {

using GridCellTest = testing::ScreenFixture;

// Ring r of a cell: 1 = the outer ring (cellX+1 .. cellX+30), 2 = the one inside.
bool onRing(int x, int y, int r) {
    // Cell pixels count from 1 to 30, so ring 1 runs along 1 and 30, ring 2 along 2 and 29. The
    // rings share no pixel: (1, 5) is on ring 1 only.
    int lo = r, hi = 31 - r;
    bool inside = x >= lo && x <= hi && y >= lo && y <= hi;
    return inside && (x == lo || x == hi || y == lo || y == hi);
}

// Cells are 30 pixels apart, 21 to a row. Icon 273 has 272 cells before it, 12 full rows and 20
// cells, which gives x = 1 + 20 * 30 = 601 and y = 1 + 12 * 30 = 361.
TEST(GridCellOrigin, FollowsTheIconNumber) {
    struct Case {
        int32_t n;
        int x, y;
    };
    const Case cases[] = {{1, 1, 1},    {2, 31, 1},    {21, 601, 1}, {22, 1, 31},
                          {273, 601, 361}, {274, 1, 391}, {295, 1, 421}};
    for (const Case& c : cases) {
        EXPECT_EQ(cellX(c.n), c.x) << c.n;
        EXPECT_EQ(cellY(c.n), c.y) << c.n;
    }
}

// A full grid of live icons is read from the work file in one go, each
// cell still from what the file holds.
TEST_F(GridCellTest, FullGridCostsOneRead) {
    // The fill runs through slots 1 to 15, so neighbouring icons always differ and a cell drawn
    // from the wrong record shows.
    for (int n = 1; n <= GridCells; ++n) appendFilled(static_cast<uint8_t>(n % 15 + 1));
    // Taken after the appends, so that the difference covers the drawing loop and not the filling
    // of the library.
    const uint64_t before = workFileTransfers();
    for (int n = 1; n <= GridCells; ++n) {
        drawCell(n);
        ASSERT_EQ(pixel(cellX(n) + 5, cellY(n) + 5), colourMap[n % 15 + 1]) << n;
        ASSERT_EQ(recordBuffer.pixels.bytes[0], n % 15 + 1) << "the buffer holds icon " << n;
    }
    EXPECT_LE(workFileTransfers() - before, 2u);
}

TEST_F(GridCellTest, LivePictureMapsEachPixelThroughTheColourMap) {
    // Distinct per column and row, so a transposed picture shows.
    auto paint = [](int x, int y) { return static_cast<uint8_t>((x * 3 + y) % 16); };
    // Icon 1 is only there to put the picture at number 2, away from the first record and the
    // first cell.
    appendFilled(0);
    appendPicture(paint);
    drawCell(2);
    const int ox = cellX(2), oy = cellY(2);
    for (int x = 1; x <= 30; ++x)
        for (int y = 1; y <= 30; ++y)
            ASSERT_EQ(pixel(ox + x, oy + y), colourMap[paint(x, y)]) << x << "," << y;
}

// Expects LightGreen by name, where the other tests go through colourMap, so a wrong entry for
// slot 2 in the map itself is caught here.
TEST_F(GridCellTest, SlotTwoAtTheFirstPixelGivesLightGreen) {
    appendPicture([](int x, int y) { return x == 1 && y == 1 ? uint8_t{2} : ClearPixel; });
    drawCell(1);
    EXPECT_EQ(pixel(cellX(1) + 1, cellY(1) + 1), LightGreen);
    EXPECT_EQ(pixel(cellX(1) + 2, cellY(1) + 1), Black);
    EXPECT_EQ(pixel(cellX(1) + 1, cellY(1) + 2), Black);
}

// The picture has three bands of ten columns: clear, bytes from 17 to 255, and slot 4. At (5, 15)
// the red of the screen stays, at (1, 15) the erased ring is black, and at (30, 15) slot 4 is
// drawn over the erased ring.
TEST_F(GridCellTest, ClearAndOutOfRangeBytesLeaveTheScreenAndTheRecord) {
    // Every byte that is no colour slot is skipped; the inner rings are
    // erased black first, only the middle keeps the screen's colour.
    auto paint = [](int x, int y) -> uint8_t {
        if (x <= 10) return ClearPixel;
        if (x <= 20) return static_cast<uint8_t>(17 + (y * 7 + x) % 239);
        return 4;
    };
    appendPicture(paint);
    paintScreen(cellX(1) + 1, cellY(1) + 1, cellX(1) + 30, cellY(1) + 30, LightRed);
    drawCell(1);
    for (int x = 1; x <= 30; ++x) {
        for (int y = 1; y <= 30; ++y) {
            int expected = paint(x, y) == 4 ? int{colourMap[4]}
                           : onRing(x, y, 1) || onRing(x, y, 2) ? int{Black}
                                                                 : int{LightRed};
            ASSERT_EQ(pixel(cellX(1) + x, cellY(1) + y), expected) << x << "," << y;
        }
    }
    // The bytes that were skipped on the screen must still stand in the buffer as they were
    // stored.
    for (int x = 1; x <= 30; ++x)
        for (int y = 1; y <= 30; ++y) ASSERT_EQ(recordBuffer.pixels.at(x, y), paint(x, y));
}

TEST_F(GridCellTest, BlankLiveIconDrawsNothingOnABlackScreen) {
    appendBlank();
    drawCell(1);
    // Counts the whole screen, so a stray pixel outside the cell would show too.
    EXPECT_EQ(countColour(0, 0, 639, 479, Black), 640 * 480);
}

struct LabelCase {
    const char* name;
    bool deleted;  // false: a number beyond the last icon
    bool selected;
};

class LabelCellTest : public GridCellTest, public ::testing::WithParamInterface<LabelCase> {};

// The library holds two icons, the second one deleted. Number 2 therefore gives the label of a
// deleted icon and number 7 that of a missing one, each with and without the selection frame.
TEST_P(LabelCellTest, BlackSquareWithGreyLabelsAndTheRightFrame) {
    const LabelCase& c = GetParam();
    appendFilled(1);
    appendFilled(9, 1);
    const int32_t n = c.deleted ? 2 : 7;
    if (c.selected) selectedIcon = static_cast<int16_t>(n);
    // With light blue under the whole cell, a pixel that the label cell fails to paint is neither
    // black nor grey and fails the check below.
    paintScreen(cellX(n), cellY(n), cellX(n) + 31, cellY(n) + 31, LightBlue);
    // Wipes the 9s of the last append out of the buffer, so that finding a 9 there afterwards
    // proves a read and finding ClearPixel proves there was none.
    makeBlank(recordBuffer);
    // The menu bar leaves red behind: the labels must not take it.
    SetColor(Red);
    drawCell(n);
    const int ox = cellX(n), oy = cellY(n);
    int upper = 0, lower = 0;
    for (int x = 1; x <= 30; ++x) {
        for (int y = 1; y <= 30; ++y) {
            int p = pixel(ox + x, oy + y);
            if (c.selected && onRing(x, y, 1)) {
                ASSERT_EQ(p, LightGreen) << x << "," << y;
            } else if (c.selected && onRing(x, y, 2)) {
                ASSERT_EQ(p, Yellow) << x << "," << y;
            } else {
                ASSERT_TRUE(p == Black || p == LightGray) << x << "," << y << " is " << p;
                (y < 15 ? upper : lower) += p == LightGray;
            }
        }
    }
    EXPECT_GT(upper, 10);  // " un- "
    EXPECT_GT(lower, 10);  // " def "
    EXPECT_EQ(GetColor(), colourMap[15]);
    if (c.deleted) {
        EXPECT_EQ(recordBuffer.deleted, 1);  // icon n was read
        EXPECT_EQ(recordBuffer.pixels.at(5, 5), 9);
    } else {
        EXPECT_EQ(recordBuffer.pixels.at(5, 5), ClearPixel);  // nothing read
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, LabelCellTest,
                         ::testing::Values(LabelCase{"deleted", true, false},
                                           LabelCase{"deletedSelected", true, true},
                                           LabelCase{"missing", false, false},
                                           LabelCase{"missingSelected", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The third drawing must remove the frame and restore the label beneath it, or the screen would
// differ from the first copy.
TEST_F(GridCellTest, LabelLooksTheSameSelectedOrNot) {
    appendBlank(1);
    drawCell(1);
    std::string plain = screenCopy();
    selectedIcon = 1;
    drawCell(1);
    selectedIcon = 0;
    drawCell(1);
    EXPECT_EQ(screenCopy(), plain);
}

TEST_F(GridCellTest, SelectionFrameCoversTheTwoOuterRingsAndComesOffAgain) {
    // The single clear pixel lies on the outer ring. No picture colour covers it later, so it
    // tells whether the frame was really erased.
    auto paint = [](int x, int y) -> uint8_t { return x == 1 && y == 5 ? ClearPixel : 12; };
    appendPicture(paint);
    selectedIcon = 1;
    SetColor(Blue);
    drawCell(1);
    for (int x = 1; x <= 30; ++x) {
        for (int y = 1; y <= 30; ++y) {
            int expected = onRing(x, y, 1)   ? int{LightGreen}
                           : onRing(x, y, 2) ? int{Yellow}
                                             : int{colourMap[12]};
            ASSERT_EQ(pixel(1 + x, 1 + y), expected) << x << "," << y;
        }
    }
    EXPECT_EQ(GetColor(), colourMap[15]);
    // Deselected: the rings are erased, then the picture returns except
    // where it holds ClearPixel.
    selectedIcon = 2;
    // With 2 selected, icon 1 is drawn as an ordinary cell again, over the frame still on the
    // screen.
    drawCell(1);
    for (int x = 1; x <= 30; ++x)
        for (int y = 1; y <= 30; ++y)
            ASSERT_EQ(pixel(1 + x, 1 + y), x == 1 && y == 5 ? int{Black} : int{colourMap[12]}) << x << "," << y;
    EXPECT_EQ(GetColor(), colourMap[15]);
}

// Icon 274 opens the fourteenth row, at y = 1 + 13 * 30 = 391. Only it is filled with slot 2, so
// the colour in the middle shows that its own record was read.
TEST_F(GridCellTest, IconBeyondTheGridIsDrawnBelowIt) {
    for (int i = 0; i < 274; ++i) appendFilled(static_cast<uint8_t>(i == 273 ? 2 : 1));
    selectedIcon = 274;
    drawCell(274);
    EXPECT_EQ(pixel(1 + 1, 391 + 1), LightGreen);   // outer ring
    EXPECT_EQ(pixel(1 + 2, 391 + 2), Yellow);       // inner ring
    EXPECT_EQ(pixel(1 + 15, 391 + 15), colourMap[2]);
    EXPECT_EQ(pixel(1 + 15, 361 + 15), Black);      // icon 253's cell untouched
}

// The cell's origin (1, 1) counts from the viewport's corner and so lands at (101, 101), while
// pixel() reads whole-screen coordinates.
TEST_F(GridCellTest, DrawsInTheViewportInEffect) {
    appendFilled(3);
    SetViewPort(100, 100, 639, 479, true);
    drawCell(1);
    EXPECT_EQ(pixel(101 + 15, 101 + 15), colourMap[3]);
    EXPECT_EQ(pixel(1 + 15, 1 + 15), Black);
}

}  // namespace
}  // namespace vexilo
