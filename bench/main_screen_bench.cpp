// The main screen's drawing: a full redraw of a grid of 273 live icons read
// from a work file, a page change between two such pages, and a single cell.
// The redraw's counters give the work file's reads per redraw, and its ratio
// to the present blit at 2x measured in the same run (goal: at most 1.2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "host/host.h"
#include "host/present_blit.h"
#include "library/command_state.h"
#include "library/grid_cell.h"
#include "library/icon_record.h"
#include "library/work_file.h"
#include "shell/main_screen.h"
#include "support/temp_dir.h"
#include "ui/graph/graph.h"
#include "ui/host_link.h"
#include "ui/input_poll.h"
#include "ui/mouse.h"

namespace vexilo {
namespace {

// Input that never comes; waits return at once and are counted.
class IdleHost : public Host {
public:
    bool pointerAvailable() override { return true; }
    void openDisplay() override {}
    void closeDisplay() override {}
    void pump() override { ++pumps; }
    void wait(const Frame&, int) override { ++waits; }
    void delay(const Frame&, int) override {}
    uint64_t nowMs() override { return ++clock; }
    void warpPointer(uint16_t, uint16_t) override {}
    void tone(unsigned) override {}
    void silence() override {}
    uint64_t pumps = 0, waits = 0, clock = 0;
};

// A temporary directory holding a work file of `icons` live pictures.
class Workspace {
public:
    explicit Workspace(int icons) {
        createWorkFile();
        for (int n = 0; n < icons; ++n) {
            for (int i = 0; i < IconBytes; ++i)
                recordBuffer.pixels.bytes[i] = static_cast<uint8_t>((i * 7 + n * 3) % 16);
            recordBuffer.deleted = 0;
            appendIcon();
        }
        graph::reset();
        int driver = VGA, mode = VGAHi;
        InitGraph(driver, mode, "");
        attachHost(host);
        resetInputPoll();
        mouseReset();
    }
    ~Workspace() {
        detachHost();
        closeWorkFile();
    }
    IdleHost host;

private:
    testing::TempDir dir_{"bench"};
    testing::ScopedChdir inDir_{dir_.path()};
};

double perIteration(uint64_t count, const benchmark::State& state) {
    return static_cast<double>(count) / static_cast<double>(state.iterations());
}

// Arg 0: the grid's icons are still in the work file's read-ahead block from
// the redraw before (as after R). Arg 1: they are not (as after a command
// that read other icons), so each redraw reads them from the file; the block
// is moved away outside the timed part.
void BM_RedrawMainScreen(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    Workspace ws(2 * GridCells);
    selectedIcon = 1;
    uint64_t reads = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            readIcon(GridCells + 1);
            state.ResumeTiming();
        }
        const uint64_t before = workFileTransfers();
        redrawMainScreen();
        reads += workFileTransfers() - before;
    }
    state.counters["waits/redraw"] = benchmark::Counter(perIteration(ws.host.waits, state));
    state.counters["reads/redraw"] = benchmark::Counter(perIteration(reads, state));
}
BENCHMARK(BM_RedrawMainScreen)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// What one present at 2x costs (the frame to a 1280x960 32-bit surface,
// cursor composited), in nanoseconds, over `times` presents.
double presentBlit2xNs(int times) {
    std::vector<uint32_t> surface(1280 * 960);
    TargetColours colours;
    for (uint32_t i = 0; i < 16; ++i) colours.palette[i] = 0xFF000000u | i * 0x111111u;
    colours.black = 0xFF000000u;
    colours.white = 0xFFFFFFFFu;
    const Layout layout = fitLayout(1280, 960);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i) {
        presentBlit({surface.data(), 1280, 1280, 960}, layout, graph::pixels(), colours,
                    {true, static_cast<uint16_t>(i % ScreenWidth), 200}, true);
        benchmark::DoNotOptimize(surface.data());
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    return took.count() / times;
}

// The full redraw of 273 live icons (warm, as after R) against the present
// blit at 2x, both timed in this run: "x blit2x" is the redraw's cost in
// presents.
void BM_RedrawMainScreenPerPresentBlit(benchmark::State& state) {
    Workspace ws(2 * GridCells);
    selectedIcon = 1;
    redrawMainScreen();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) redrawMainScreen();
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    const double redrawNs = took.count() / static_cast<double>(state.iterations());
    const double blitNs = presentBlit2xNs(static_cast<int>(std::max<int64_t>(state.iterations(), 200)));
    state.counters["blit2x_us"] = benchmark::Counter(blitNs / 1000);
    state.counters["x blit2x"] = benchmark::Counter(redrawNs / blitNs);
}
BENCHMARK(BM_RedrawMainScreenPerPresentBlit)->Unit(benchmark::kMicrosecond);

// A page change: the view moved between two full pages of live icons, so
// the grid is cleared and 273 cells are read and drawn afresh each time.
void BM_PageChange(benchmark::State& state) {
    Workspace ws(2 * GridCells);
    selectedIcon = 1;
    firstShownIcon = 1;
    bool second = false;
    uint64_t reads = 0;
    for (auto _ : state) {
        second = !second;
        const uint64_t before = workFileTransfers();
        moveView(second ? GridCells + 1 : 1);
        redrawMainScreen();
        reads += workFileTransfers() - before;
    }
    firstShownIcon = 1;
    state.counters["waits/change"] = benchmark::Counter(perIteration(ws.host.waits, state));
    state.counters["reads/change"] = benchmark::Counter(perIteration(reads, state));
}
BENCHMARK(BM_PageChange)->Unit(benchmark::kMicrosecond);

// The same with an empty library: the menu bar alone, so that the grid's
// share is the difference.
void BM_RedrawMainScreenEmpty(benchmark::State& state) {
    Workspace ws(0);
    selectedIcon = 0;
    for (auto _ : state) redrawMainScreen();
}
BENCHMARK(BM_RedrawMainScreenEmpty)->Unit(benchmark::kMicrosecond);

void BM_DrawCell(benchmark::State& state) {
    Workspace ws(GridCells);
    selectedIcon = 0;
    int32_t n = 0;
    for (auto _ : state) {
        drawCell(n % GridCells + 1);
        ++n;
    }
}
BENCHMARK(BM_DrawCell)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace vexilo
