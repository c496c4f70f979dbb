// The framebuffer of the magnified cells, the preview and the colour boxes.
#include <gtest/gtest.h>

#include "editor/editing_ops.h"
#include "editor/editor_screen.h"
#include "library/icon_record.h"
#include "ui/colour_map.h"
#include "ui/graph/graph.h"

namespace vexilo {
namespace {

class EditorCells : public ::testing::Test {
protected:
    void SetUp() override {
        graph::reset();
        int driver = VGA, mode = VGAHi;
        InitGraph(driver, mode, "");
        makeBlank(recordBuffer);
    }

    static int px(int x, int y) { return graph::pixelAt(x, y); }

    // Cell (x, y): its outline white, its 9x9 inside all of one colour.
    static void expectColouredCell(int x, int y, int colour) {
        const int l = 10 * x + 20, t = 10 * y + 50;
        for (int i = 0; i <= 10; ++i) {
            ASSERT_EQ(px(l + i, t), White) << "top " << i;
            ASSERT_EQ(px(l + i, t + 10), White) << "bottom " << i;
            ASSERT_EQ(px(l, t + i), White) << "left " << i;
            ASSERT_EQ(px(l + 10, t + i), White) << "right " << i;
        }
        for (int i = 1; i <= 9; ++i)
            for (int j = 1; j <= 9; ++j) ASSERT_EQ(px(l + i, t + j), colour) << i << "," << j;
        EXPECT_EQ(px(x + 20, y + 20), colour) << "preview";
    }

    // Cell (x, y) of a clear pixel: white outline and X, black elsewhere.
    static void expectClearCell(int x, int y) {
        const int l = 10 * x + 20, t = 10 * y + 50;
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 10; ++j) {
                const bool white = i == 0 || j == 0 || i == 10 || j == 10 || i == j || i + j == 10;
                ASSERT_EQ(px(l + i, t + j), white ? White : Black) << i << "," << j;
            }
        EXPECT_EQ(px(x + 20, y + 20), Black) << "preview";
    }
};

TEST_F(EditorCells, DrawEditorCellColouredAndClear) {
    recordBuffer.pixels.at(3, 4) = 9;  // shown in colourMap[9], red
    drawEditorCell(3, 4);
    expectColouredCell(3, 4, colourMap[9]);
    EXPECT_EQ(GetColor(), colourMap[9]) << "left in the pixel's colour";
    EXPECT_EQ(px(53, 89), Black) << "nothing above the cell";

    // Redrawn over its coloured self as a clear pixel.
    recordBuffer.pixels.at(3, 4) = ClearPixel;
    drawEditorCell(3, 4);
    expectClearCell(3, 4);
    EXPECT_EQ(GetColor(), White);
}

TEST_F(EditorCells, SlotsThatShowWhiteOrBlack) {
    // Slot 15 fills white inside the white outline; slot 0 fills black.
    recordBuffer.pixels.at(30, 30) = 15;
    drawEditorCell(30, 30);
    expectColouredCell(30, 30, White);
    recordBuffer.pixels.at(1, 1) = 0;
    drawEditorCell(1, 1);
    expectColouredCell(1, 1, Black);
}

TEST_F(EditorCells, FullRedrawShowsEveryCellAndLeavesTheLastColour) {
    for (int x = 1; x <= 30; ++x)
        for (int y = 1; y <= 30; ++y)
            recordBuffer.pixels.at(x, y) = static_cast<uint8_t>((x + 2 * y) % 17);
    recordBuffer.pixels.at(30, 30) = 12;
    redrawEditorGrid();
    for (int x = 1; x <= 30; ++x)
        for (int y = 1; y <= 30; ++y) {
            const uint8_t v = recordBuffer.pixels.at(x, y);
            if (v == ClearPixel)
                expectClearCell(x, y);
            else
                expectColouredCell(x, y, colourMap[v]);
            if (::testing::Test::HasFatalFailure()) FAIL() << "cell " << x << "," << y;
        }
    EXPECT_EQ(GetColor(), colourMap[12]);
    // The grid covers (30, 60)-(330, 360) and nothing around it.
    EXPECT_EQ(px(29, 100), Black);
    EXPECT_EQ(px(331, 100), Black);
    EXPECT_EQ(px(100, 59), Black);
    EXPECT_EQ(px(100, 361), Black);
    EXPECT_EQ(px(20, 20), Black) << "the preview has no frame";
    EXPECT_EQ(px(51, 51), Black);
}

TEST_F(EditorCells, UpdateRepaintsInsideAndPreviewOnly) {
    redrawEditorGrid();  // all clear
    PutPixel(33, 76, Yellow);  // a stray pixel in the neighbouring cell (1, 2)
    recordBuffer.pixels.at(2, 2) = 3;
    updateEditorCell(2, 2);
    expectColouredCell(2, 2, colourMap[3]);
    EXPECT_EQ(px(33, 76), Yellow) << "only the inside is cleared";
    expectClearCell(2, 3);
    expectClearCell(3, 2);
    EXPECT_EQ(GetColor(), White);

    // Painting the slot a pixel already has still clears and fills anew.
    PutPixel(45, 75, Yellow);
    paintPixel(2, 2, 3);
    expectColouredCell(2, 2, colourMap[3]);

    paintPixel(2, 2, ClearPixel);
    expectClearCell(2, 2);
    EXPECT_EQ(recordBuffer.pixels.at(2, 2), ClearPixel);
    EXPECT_EQ(GetColor(), White);
}

// Load copies icon-file bytes as they are, so a pixel may hold 17..255:
// no colour slot, shown like a clear pixel, never looked up in colourMap.
TEST_F(EditorCells, ValuesAboveClearShowAsClear) {
    for (uint8_t v : {uint8_t{17}, uint8_t{128}, uint8_t{255}}) {
        SCOPED_TRACE(int{v});
        recordBuffer.pixels.at(7, 8) = 2;
        drawEditorCell(7, 8);
        recordBuffer.pixels.at(7, 8) = v;
        drawEditorCell(7, 8);
        expectClearCell(7, 8);
        recordBuffer.pixels.at(7, 8) = 2;
        updateEditorCell(7, 8);
        recordBuffer.pixels.at(7, 8) = v;
        updateEditorCell(7, 8);
        expectClearCell(7, 8);
        EXPECT_EQ(GetColor(), White);
    }
}

TEST_F(EditorCells, FillWithClearShowsAllCrossesAndBlackPreview) {
    fillPicture(4);
    redrawEditorGrid();
    fillPicture(ClearPixel);
    redrawEditorGrid();
    for (int x = 1; x <= 30; ++x)
        for (int y = 1; y <= 30; ++y) {
            expectClearCell(x, y);
            if (::testing::Test::HasFatalFailure()) FAIL() << "cell " << x << "," << y;
        }
    EXPECT_EQ(GetColor(), White);
}

TEST_F(EditorCells, ColourBoxes) {
    SetColor(White);
    drawColourBox(LeftBoxTop, 1);
    for (int i = 0; i <= 50; ++i) {
        ASSERT_EQ(px(510 + i, 200), White);
        ASSERT_EQ(px(510 + i, 250), White);
        ASSERT_EQ(px(510, 200 + i), White);
        ASSERT_EQ(px(560, 200 + i), White);
    }
    for (int i = 1; i <= 49; ++i)
        for (int j = 1; j <= 49; ++j) ASSERT_EQ(px(510 + i, 200 + j), colourMap[1]) << i << "," << j;

    // The clear slot replaces the fill with a corner-to-corner X.
    drawColourBox(LeftBoxTop, ClearPixel);
    for (int i = 0; i <= 50; ++i)
        for (int j = 0; j <= 50; ++j) {
            const bool white = i == 0 || j == 0 || i == 50 || j == 50 || i == j || i + j == 50;
            ASSERT_EQ(px(510 + i, 200 + j), white ? White : Black) << i << "," << j;
        }

    drawColourBox(RightBoxTop, 15);
    EXPECT_EQ(px(535, 325), White);
    EXPECT_EQ(px(535, 251), Black) << "between the boxes";
    EXPECT_EQ(px(530, 225), Black) << "the left box is untouched";
}

}  // namespace
}  // namespace vexilo
