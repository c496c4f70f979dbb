// Text drawing speed: a 40-character line of Small size 4, the common case
// of the prompt line and the file list.
#include <benchmark/benchmark.h>

#include "ui/graph/graph.h"

namespace {

using namespace vexilo;

void BM_OutTextXY_Small4_40Chars(benchmark::State& state) {
    graph::reset();
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
    SetTextStyle(SmallFont, HorizDir, 4);
    SetColor(White);
    // Each doubled backslash is one character: 21 for the path, 2 spaces and 17 for the prompt
    // make 40. The item count below relies on that length.
    const char* line = "C:\\ICONS\\LIBRARY7.ICO  Load/Merge Icons!";  // 40 characters
    for (auto _ : state) {
        OutTextXY(10, 100, line);
        // Makes the compiler treat the pixel writes as seen, so no pass's drawing can be dropped.
        benchmark::ClobberMemory();
    }
    // Items are characters, so the reported rate is characters per second.
    state.SetItemsProcessed(state.iterations() * 40);
    graph::reset();
}
BENCHMARK(BM_OutTextXY_Small4_40Chars);

void BM_TextWidth_Small4_40Chars(benchmark::State& state) {
    SetTextStyle(SmallFont, HorizDir, 4);
    const char* line = "C:\\ICONS\\LIBRARY7.ICO  Load/Merge Icons!";
    // Nothing else uses the width; without DoNotOptimize the call could be optimised away.
    for (auto _ : state) benchmark::DoNotOptimize(TextWidth(line));
}
BENCHMARK(BM_TextWidth_Small4_40Chars);

// Sets no item count, so its figure is time per whole string.
void BM_OutTextXY_Gothic2_Title(benchmark::State& state) {
    graph::reset();
    int driver = VGA, mode = VGAHi;
    InitGraph(driver, mode, "");
    SetTextStyle(GothicFont, HorizDir, 2);
    for (auto _ : state) {
        OutTextXY(548, 421, "Vexilo");
        benchmark::ClobberMemory();
    }
    graph::reset();
}
BENCHMARK(BM_OutTextXY_Gothic2_Title);

}  // namespace
