// The editor's drawing: a full grid redraw (900 cells, each a clear, an
// outline and a flood fill), one painted pixel, and undo with redo of a
// stroke and of whole-picture steps. Headless: no host.
#include <benchmark/benchmark.h>

#include "editor/editing_ops.h"
#include "editor/editor_commands.h"
#include "editor/undo_history.h"
#include "library/icon_record.h"
#include "ui/graph/graph.h"

namespace {

using namespace vexilo;

void setUpScreen() {
    graph::reset();
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
    // Every slot and the clear pixel, so both cell kinds are drawn.
    for (int x = 1; x <= IconSize; ++x)
        for (int y = 1; y <= IconSize; ++y) recordBuffer.pixels.at(x, y) = static_cast<uint8_t>((x + y) % 17);
}

void BM_RedrawEditorGrid(benchmark::State& state) {
    setUpScreen();
    for (auto _ : state) {
        redrawEditorGrid();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RedrawEditorGrid)->Unit(benchmark::kMicrosecond);

void BM_PaintPixel(benchmark::State& state) {
    setUpScreen();
    redrawEditorGrid();
    uint8_t slot = 0;
    for (auto _ : state) {
        paintPixel(15, 15, slot);
        slot = static_cast<uint8_t>((slot + 1) % 17);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PaintPixel)->Unit(benchmark::kNanosecond);

// One undo and one redo of a stroke across the 30 cells of row 10.
void BM_UndoRedoStroke30(benchmark::State& state) {
    setUpScreen();
    redrawEditorGrid();
    clearUndoHistory();
    for (int x = 1; x <= IconSize; ++x) paintInStroke(x, 10, 14);
    endStroke();
    for (auto _ : state) {
        undoStep();
        redoStep();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_UndoRedoStroke30)->Unit(benchmark::kMicrosecond);

// One undo and one redo of a whole-picture step: a fill (a kept picture,
// nearly every cell redrawn both ways) and a rotation (no kept picture).
void undoRedoPicture(benchmark::State& state, int op) {
    setUpScreen();
    redrawEditorGrid();
    clearUndoHistory();
    commandStep(op, 14);
    redrawEditorGrid();
    for (auto _ : state) {
        undoStep();
        redoStep();
        benchmark::ClobberMemory();
    }
}
void BM_UndoRedoFill(benchmark::State& state) { undoRedoPicture(state, commandRow("Flood fill to current color")); }
void BM_UndoRedoRotate(benchmark::State& state) { undoRedoPicture(state, commandRow("Rotate 90 degrees")); }
BENCHMARK(BM_UndoRedoFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoRedoRotate)->Unit(benchmark::kMicrosecond);

}  // namespace
