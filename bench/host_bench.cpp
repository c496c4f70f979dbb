// The present blit: the indexed frame to a 32-bit window surface at 2x
// with the cursor composited. Goal: at most 0.5 ms a frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "host/present_blit.h"

namespace vexilo {
namespace {

void presentBlitAt(benchmark::State& state, int w, int h, bool bars = true) {
    std::vector<uint8_t> pixels(ScreenWidth * ScreenHeight);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 7 + i / 640) % 16);
    std::vector<uint32_t> surface(static_cast<size_t>(w) * h);
    TargetColours colours;
    for (uint32_t i = 0; i < 16; ++i) colours.palette[i] = 0xFF000000u | i * 0x111111u;
    colours.black = 0xFF000000u;
    colours.white = 0xFFFFFFFFu;
    Layout layout = fitLayout(w, h);
    uint16_t x = 0;
    for (auto _ : state) {
        presentBlit({surface.data(), w, w, h}, layout, pixels.data(), colours, {true, x, 200}, bars);
        x = static_cast<uint16_t>((x + 1) % ScreenWidth);
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * w * h * 4);
}

void BM_PresentBlit2x(benchmark::State& state) { presentBlitAt(state, 1280, 960); }
void BM_PresentBlit2xLetterboxed(benchmark::State& state) { presentBlitAt(state, 1920, 1080); }
// Full screen on a 1920x1080 display once the bars are drawn.
void BM_PresentBlit2xBarsKept(benchmark::State& state) { presentBlitAt(state, 1920, 1080, false); }
void BM_PresentBlit1x(benchmark::State& state) { presentBlitAt(state, 640, 480); }

BENCHMARK(BM_PresentBlit2x)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentBlit2xLetterboxed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentBlit2xBarsKept)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentBlit1x)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vexilo
