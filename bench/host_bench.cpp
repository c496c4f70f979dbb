// The present blit: the indexed frame to a 32-bit window surface at 2x
// with the cursor composited. Goal: at most 0.5 ms a frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <vector>

#include "host/present_blit.h"
#include "host/sharp_scale.h"
#include "host/window_layout.h"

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

// Presenting at any window size: the screen's colours, then the sharp
// scaler into the drawn rectangle (bars drawn once per layout, not here).
// Against today's integer blit at the same window sizes (BM_PresentBlitAt),
// which shows 1366x768 at 640x480 and 3840x2160 at 2560x1920, and against
// the same picture made with SDL: the integer blit to k x 640 by k x 480,
// then SDL_SoftStretchLinear down to the drawn rectangle.
namespace vexilo {
namespace {

std::vector<uint8_t> benchFrame() {
    std::vector<uint8_t> pixels(ScreenWidth * ScreenHeight);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 7 + i / 640) % 16);
    return pixels;
}

TargetColours benchColours() {
    TargetColours colours;
    for (uint32_t i = 0; i < 16; ++i) colours.palette[i] = 0xFF000000u | i * 0x111111u;
    colours.black = 0xFF000000u;
    colours.white = 0xFFFFFFFFu;
    return colours;
}

void BM_PresentBlitAt(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<uint8_t> pixels = benchFrame();
    std::vector<uint32_t> surface(static_cast<size_t>(w) * h);
    const TargetColours colours = benchColours();
    const Layout layout = fitLayout(w, h);
    for (auto _ : state) {
        presentBlit({surface.data(), w, w, h}, layout, pixels.data(), colours, {true, 300, 200}, false);
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
}

// The window's own sharp present of `area` at the benchmark's window size:
// the screen's colours, the cursor over them when asked, then the scaling.
void presentSharp(benchmark::State& state, const ScreenRect& area, bool cursor) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<uint8_t> pixels = benchFrame();
    std::vector<uint32_t> surface(static_cast<size_t>(w) * h);
    std::vector<uint32_t> screen(static_cast<size_t>(ScreenWidth) * ScreenHeight);
    const TargetColours colours = benchColours();
    SharpScaler scaler;
    scaler.setLayout(windowLayout(w, h));
    for (auto _ : state) {
        screenColours(screen.data(), pixels.data(), colours, area);
        if (cursor) compositeCursor(screen.data(), colours, {true, 300, 200});
        scaler.draw({surface.data(), w, w, h}, screen.data(), area);
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
}

void BM_PresentSharpAt(benchmark::State& state) { presentSharp(state, {0, 0, ScreenWidth, ScreenHeight}, true); }

// One cell of the grid changed: what a click or a paint stroke presents.
void BM_PresentSharpOneCellAt(benchmark::State& state) { presentSharp(state, {92, 2, 30, 30}, false); }

void BM_PresentSdlUpscaleThenLinearAt(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<uint8_t> pixels = benchFrame();
    const TargetColours colours = benchColours();
    const WindowLayout l = windowLayout(w, h);
    const int uw = l.upscale * ScreenWidth, uh = l.upscale * ScreenHeight;
    SDL_Surface* window = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_XRGB8888);
    SDL_Surface* upscaled = SDL_CreateRGBSurfaceWithFormat(0, uw, uh, 32, SDL_PIXELFORMAT_XRGB8888);
    SDL_Rect drawn{l.x, l.y, l.width, l.height};
    for (auto _ : state) {
        presentBlit({static_cast<uint32_t*>(upscaled->pixels), upscaled->pitch / 4, uw, uh}, {l.upscale, 0, 0},
                    pixels.data(), colours, {true, 300, 200}, false);
        SDL_SoftStretchLinear(upscaled, nullptr, window, &drawn);
        benchmark::DoNotOptimize(window->pixels);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(upscaled);
    SDL_FreeSurface(window);
}

#define VEXILO_AT_WINDOW_SIZES(bm) \
    BENCHMARK(bm)->Args({1366, 768})->Args({3840, 2160})->Unit(benchmark::kMicrosecond)
VEXILO_AT_WINDOW_SIZES(BM_PresentBlitAt);
VEXILO_AT_WINDOW_SIZES(BM_PresentSharpAt);
VEXILO_AT_WINDOW_SIZES(BM_PresentSharpOneCellAt);
VEXILO_AT_WINDOW_SIZES(BM_PresentSdlUpscaleThenLinearAt);

}  // namespace
}  // namespace vexilo
