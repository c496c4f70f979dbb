// Speed of the graphics primitives the screens lean on: the editor's 900
// cell fills per redraw, a full-screen fill and a full-screen clear.
#include <benchmark/benchmark.h>

#include "ui/graph/graph.h"

namespace vexilo {
namespace {

void startGraphics() {
    graph::reset();
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
}

void BM_FloodFillFullScreen(benchmark::State& state) {
    startGraphics();
    int colour = 1;
    for (auto _ : state) {
        SetFillPattern(solidPattern, colour);
        FloodFill(320, 240, White);
        colour = colour % 14 + 1;  // never the border, so every pass fills the whole screen
        benchmark::DoNotOptimize(graph::pixels());
    }
    state.SetItemsProcessed(state.iterations() * ScreenWidth * ScreenHeight);
}
BENCHMARK(BM_FloodFillFullScreen)->Unit(benchmark::kMicrosecond);

// The editor's magnified grid: 30x30 cells of 11x11 sharing their borders,
// each cleared, outlined in white and filled inside, with its preview pixel.
void BM_EditorGrid900Cells(benchmark::State& state) {
    startGraphics();
    int colour = 0;
    for (auto _ : state) {
        for (int x = 1; x <= 30; ++x)
            for (int y = 1; y <= 30; ++y) {
                const int left = 10 * x + 20, top = 10 * y + 50, right = left + 10, bottom = top + 10;
                SetColor(White);
                SetViewPort(left, top, right, bottom, true);
                ClearViewPort();
                SetViewPort(0, 0, GetMaxX(), GetMaxY(), true);
                Rectangle(left, top, right, bottom);
                SetColor(colour);
                SetFillPattern(solidPattern, colour);
                PutPixel(x + 20, y + 20, colour);
                FloodFill(left + 1, top + 1, White);
                colour = (colour + 1) & 15;
            }
        benchmark::DoNotOptimize(graph::pixels());
    }
    state.SetItemsProcessed(state.iterations() * 900);
}
BENCHMARK(BM_EditorGrid900Cells)->Unit(benchmark::kMicrosecond);

void BM_ClearViewPortFullScreen(benchmark::State& state) {
    startGraphics();
    for (auto _ : state) {
        ClearViewPort();
        benchmark::DoNotOptimize(graph::pixels());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClearViewPortFullScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vexilo
