// The main screen's drawing: a full redraw of a grid of 273 live icons read
// from a work file, a page change between two such pages, and a single cell.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "host/host.h"
#include "library/command_state.h"
#include "library/grid_cell.h"
#include "library/icon_record.h"
#include "library/work_file.h"
#include "shell/main_screen.h"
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
        char pattern[] = "/tmp/vexilo-bench-XXXXXX";
        dir_ = mkdtemp(pattern);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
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
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    IdleHost host;

private:
    std::filesystem::path dir_, old_;
};

void BM_RedrawMainScreen(benchmark::State& state) {
    Workspace ws(GridCells);
    selectedIcon = 1;
    for (auto _ : state) redrawMainScreen();
    state.counters["waits/redraw"] =
        benchmark::Counter(static_cast<double>(ws.host.waits) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RedrawMainScreen)->Unit(benchmark::kMicrosecond);

// A page change: the view moved between two full pages of live icons, so
// the grid is cleared and 273 cells are read and drawn afresh each time.
void BM_PageChange(benchmark::State& state) {
    Workspace ws(2 * GridCells);
    selectedIcon = 1;
    firstShownIcon = 1;
    bool second = false;
    for (auto _ : state) {
        second = !second;
        moveView(second ? GridCells + 1 : 1);
        redrawMainScreen();
    }
    firstShownIcon = 1;
    state.counters["waits/change"] =
        benchmark::Counter(static_cast<double>(ws.host.waits) / static_cast<double>(state.iterations()));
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
