// Any bytes as an image for from-png: decoded a row at a time, cut into
// tiles and matched to slots. Never a crash, every icon byte a slot or clear,
// and a decoded image gives exactly the icons its grid promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "png/icon_sheet.h"

namespace {

using namespace vexilo;

constexpr SlotColours Slots = {{{0, 0, 0},       {73, 121, 73},  {85, 255, 85},  {0, 170, 0},
                                {0, 0, 170},     {85, 85, 255},  {85, 255, 255}, {255, 174, 77},
                                {170, 85, 0},    {170, 0, 0},    {255, 85, 85},  {255, 255, 85},
                                {255, 85, 255},  {85, 85, 85},   {170, 170, 170}, {255, 255, 255}}};

// The tool's own bound for images held whole.
constexpr uint64_t MaxWholeBytes = 64u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    MemorySource source({data, size});
    PngDecoder png(source);
    if (!png.begin()) return 0;
    std::string error;
    std::optional<SheetGrid> grid =
        sheetGrid(png.header(), png.numberText(SheetScaleKey), png.numberText(SheetIconCountKey), error);
    if (!grid) return 0;
    bool whole = png.header().interlaced;
    if (whole && SheetTiler::wholeImageBytes(*grid) > MaxWholeBytes) return 0;
    static SlotMatcher matcher(Slots);
    int64_t icons = 0;
    SheetTiler tiler(*grid, whole, matcher, [&](Tile t) {
        for (uint8_t v : t)
            if (v > TileClear) std::abort();
        ++icons;
        return true;
    });
    PngRow row;
    while (png.nextRow(row)) {
        if (row.count == 0 || row.xStart + uint64_t(row.count - 1) * row.xStep >= png.header().width) std::abort();
        tiler.row(row);
    }
    if (!png.done() || !png.finish()) return 0;
    tiler.finish();
    if (icons != grid->icons) std::abort();
    return 0;
}
