// The undo history on recordBuffer and the editor grid, without a host:
// every state walked back and forth, the byte budget, what is redrawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "editor/dot_random.h"
#include "editor/editing_ops.h"
#include "editor/editor_commands.h"
#include "editor/undo_history.h"
#include "library/icon_record.h"
#include "ui/colour_map.h"
#include "ui/graph/graph.h"
#include "editor_test_steps.h"

namespace vexilo {
namespace {

using testing::patterned;

constexpr int Fill = commandRow("Flood fill to current color");
constexpr int FlipV = commandRow("Flip on vertical axis");
constexpr int FlipH = commandRow("Flip on horizontal axis");
constexpr int Rotate = commandRow("Rotate 90 degrees");
constexpr int Dot = commandRow("Random dot in current color");

std::vector<uint8_t> screen() {
    const Frame f = graph::frame(false);
    return {f.pixels, f.pixels + ScreenWidth * ScreenHeight};
}

class UndoHistory : public ::testing::Test {
protected:
    void SetUp() override {
        graph::reset();
        int driver = VGA, mode = VGAHi;
        InitGraph(driver, mode, "");
        resetRandom();
        recordBuffer.pixels = patterned();
        redrawEditorGrid();
        clearUndoHistory();
    }
    void TearDown() override { clearUndoHistory(); }
    static IconImage& picture() { return recordBuffer.pixels; }
    static bool same(const IconImage& a, const IconImage& b) { return a.bytes == b.bytes; }
};

// A long seeded session of every kind of step, far beyond the budget: undo
// walks back through exactly the states that were, as far as the kept
// steps reach, and redo forward again to the last.
TEST_F(UndoHistory, UndoAndRedoWalkTheStatesThatWere) {
    std::mt19937 gen(7);
    auto pick = [&](unsigned n) { return static_cast<int>(gen() % n); };
    std::vector<IconImage> states{picture()};
    for (int step = 0; step < 3000; ++step) {
        switch (pick(8)) {
        case 0: case 1: case 2: {
            for (int n = 1 + pick(40); n > 0; --n)
                paintInStroke(1 + pick(30), 1 + pick(30), static_cast<uint8_t>(pick(17)));
            endStroke();
            if (same(picture(), states.back())) continue;  // a stroke that changed nothing is no step
            break;
        }
        case 3: commandStep(Fill, static_cast<uint8_t>(pick(17))); break;
        case 4: commandStep(FlipV, 0); break;
        case 5: commandStep(FlipH, 0); break;
        case 6: commandStep(Rotate, 0); break;
        default: commandStep(Dot, static_cast<uint8_t>(pick(17))); break;
        }
        states.push_back(picture());
    }
    const size_t last = states.size() - 1;
    size_t undone = 0;
    while (undoStep()) {
        ++undone;
        ASSERT_LE(undone, last);
        ASSERT_TRUE(same(picture(), states[last - undone])) << "after " << undone << " undos";
    }
    EXPECT_LT(undone, last) << "the budget dropped the oldest steps";
    EXPECT_GT(undone, 200u);
    const std::vector<uint8_t> shown = screen();
    redrawEditorGrid();
    EXPECT_EQ(shown, screen()) << "the grid and preview show the picture undone";

    for (size_t k = 1; k <= undone; ++k) {
        ASSERT_TRUE(redoStep()) << k;
        ASSERT_TRUE(same(picture(), states[last - undone + k])) << "after " << k << " redos";
    }
    EXPECT_FALSE(redoStep());
    EXPECT_TRUE(same(picture(), states[last]));
}

// The budget in bytes: whole-picture fills keep a picture each and fill it,
// with little beside; one-cell steps keep a few bytes, so many more fit.
TEST_F(UndoHistory, TheBudgetHoldsPicturesOrManySmallSteps) {
    for (int i = 0; i < 400; ++i) commandStep(Fill, static_cast<uint8_t>(i % 17));
    size_t fills = 0;
    while (undoStep()) ++fills;
    EXPECT_LE(fills * IconBytes, UndoBudgetBytes);
    EXPECT_GE(fills * (IconBytes + 16), UndoBudgetBytes) << fills;

    clearUndoHistory();
    resetRandom();
    const IconImage start = picture();
    const int dots = 20000;
    for (int i = 0; i < dots; ++i) commandStep(Dot, static_cast<uint8_t>(i % 17));
    int undone = 0;
    while (undoStep()) ++undone;
    EXPECT_EQ(undone, dots) << "a dot keeps one cell, not a picture";
    EXPECT_TRUE(same(picture(), start));
}

// A step that fits the room left exactly drops nothing; the next drops as
// many of the oldest as it needs. Two flips (5 bytes each: kind, length, length) and 29 126
// one-cell strokes (9 bytes: 4 more for the cell) fill the 262 144 bytes.
TEST_F(UndoHistory, ARingFilledExactlyKeepsEveryStep) {
    static_assert(UndoBudgetBytes == 2 * 5 + 29126 * 9);
    commandStep(FlipV, 0);
    commandStep(FlipV, 0);
    auto strokes = [](int n) {
        for (int i = 0; i < n; ++i) {
            paintInStroke(1, 1, picture().at(1, 1) == 1 ? 2 : 1);
            endStroke();
        }
    };
    auto undoAll = [] {
        int undone = 0;
        while (undoStep()) ++undone;
        while (redoStep()) {
        }
        return undone;
    };
    strokes(29126);
    EXPECT_EQ(undoAll(), 29128) << "the ring exactly full";
    strokes(1);
    EXPECT_EQ(undoAll(), 29127) << "one more stroke: both flips go, one would leave 5 bytes of the 9";
}

TEST_F(UndoHistory, StrokeKeepsEachCellsFirstValue) {
    const IconImage start = picture();
    // The same cells painted over and over, in several colours.
    for (int round = 0; round < 5; ++round)
        for (int x = 1; x <= 30; ++x) paintInStroke(x, 10, static_cast<uint8_t>((x + round) % 17));
    endStroke();
    const IconImage after = picture();
    ASSERT_TRUE(undoStep());
    EXPECT_TRUE(same(picture(), start));
    EXPECT_FALSE(undoStep()) << "one step";
    ASSERT_TRUE(redoStep());
    EXPECT_TRUE(same(picture(), after));
}

TEST_F(UndoHistory, WhatIsAndIsNotAStep) {
    struct Case {
        const char* what;
        void (*steps)();
        int undos;  // steps recorded
    };
    const Case cases[] = {
        {"a cell painted its own colour", [] { paintInStroke(3, 3, picture().at(3, 3)); endStroke(); }, 0},
        {"a cell painted and painted back", [] {
             const uint8_t was = picture().at(3, 3);
             paintInStroke(3, 3, static_cast<uint8_t>((was + 1) % 17));
             paintInStroke(3, 3, was);
             endStroke();
         }, 0},
        {"two strokes", [] { paintInStroke(3, 3, 1); endStroke(); paintInStroke(4, 4, 2); endStroke(); }, 2},
        {"ending no stroke", [] { endStroke(); endStroke(); }, 0},
        {"a stroke ended by a flip", [] { paintInStroke(3, 3, 1); commandStep(FlipV, 0); }, 2},
        // Steps of their own even when nothing changes.
        {"a fill of one colour twice", [] {
             commandStep(Fill, 4);
             commandStep(Fill, 4);
         }, 2},
        {"a dot on its own colour", [] {
             resetRandom();
             const EditorCell c = randomCell();
             const uint8_t v = picture().at(c.x, c.y);
             resetRandom();
             commandStep(Dot, v);
         }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearUndoHistory();
        recordBuffer.pixels = patterned();
        c.steps();
        int undos = 0;
        while (undoStep()) ++undos;
        EXPECT_EQ(undos, c.undos);
        EXPECT_TRUE(same(picture(), patterned()));
    }
}

TEST_F(UndoHistory, ANewStepDropsWhatCouldBeRedone) {
    paintInStroke(1, 1, 1);
    endStroke();
    commandStep(Rotate, 0);
    ASSERT_TRUE(undoStep());
    ASSERT_TRUE(undoStep());
    paintInStroke(2, 2, 2);
    endStroke();
    EXPECT_FALSE(redoStep());
    IconImage want = patterned();
    want.at(2, 2) = 2;
    EXPECT_TRUE(same(picture(), want));
    ASSERT_TRUE(undoStep());
    EXPECT_FALSE(undoStep());
    EXPECT_TRUE(same(picture(), patterned()));
}

// Undo and redo redraw the cells they change, and only those: a mark left
// in an unchanged cell stays, and apart from it the screen is what a full
// redraw of the picture shows.
TEST_F(UndoHistory, OnlyTheChangedCellsAreRedrawn) {
    IconImage start = patterned();
    // Cell (1, 1) equal to its images under both flips and the rotation,
    // and of the colour that the fill paints.
    start.at(1, 1) = start.at(30, 1) = start.at(1, 30) = 4;
    struct Case {
        const char* what;
        void (*step)();
    };
    const Case cases[] = {
        {"stroke", [] { for (int x = 2; x <= 30; ++x) paintInStroke(x, 5, 9); endStroke(); }},
        {"dot", [] { commandStep(Dot, 9); }},
        {"fill", [] { commandStep(Fill, 4); }},
        {"flip vertical", [] { commandStep(FlipV, 0); }},
        {"flip horizontal", [] { commandStep(FlipH, 0); }},
        {"rotate", [] { commandStep(Rotate, 0); }},
    };
    const int markX = 37, markY = 67;  // inside cell (1, 1)
    const int markColour = colourMap[4] == Yellow ? LightRed : Yellow;
    for (const Case& c : cases) {
        for (bool undo : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (undo ? " undone" : " redone"));
            clearUndoHistory();
            resetRandom();
            recordBuffer.pixels = start;
            redrawEditorGrid();
            c.step();
            redrawEditorGrid();
            if (!undo) {
                ASSERT_TRUE(undoStep());
                redrawEditorGrid();
            }
            PutPixel(markX, markY, markColour);
            ASSERT_TRUE(undo ? undoStep() : redoStep());
            EXPECT_EQ(GetColor(), colourMap[15]) << "the readout after a cell update is white";
            std::vector<uint8_t> shown = screen();
            EXPECT_EQ(shown[markY * ScreenWidth + markX], markColour) << "cell (1, 1) was not redrawn";
            redrawEditorGrid();
            shown[markY * ScreenWidth + markX] = static_cast<uint8_t>(colourMap[4]);
            EXPECT_EQ(shown, screen());
        }
    }
}

}  // namespace
}  // namespace vexilo
