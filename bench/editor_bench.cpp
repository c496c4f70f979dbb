// The editor's drawing: a full grid redraw (900 cells, each a clear, an
// outline and a flood fill) and one painted pixel. Headless: no host.
#include <benchmark/benchmark.h>

#include "editor/editing_ops.h"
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

}  // namespace
