/*
 * Works out an icon file's counts from its size alone, tallies stray pixel values, and widens the
 * running palette into slot colours.
 */
#include "files/icon_format.h"

#include "files/icon_file_io.h"

#include "ui/colour_map.h"
#include "ui/palette.h"

namespace vexilo {

IconFileSummary summaryOfSize(uint64_t fileBytes) {
    IconFileSummary s;
    s.records = IconFileReader::recordsInSize(fileBytes);
    s.icons = IconFileReader::iconsInSize(fileBytes);
    // 2000 bytes make 2 records, 1 icon and 200 bytes over.
    s.trailingBytes = static_cast<int64_t>(fileBytes % IconBytes);
    return s;
}

void countOutOfRange(IconFileSummary& summary, std::span<const uint8_t> icons) {
    for (uint8_t v : icons)
        if (v > ClearPixel) ++summary.outOfRangePixels;
}

SlotColours shownSlotColours() {
    constexpr std::array<Rgb6, 16> palette = runningPalette();
    SlotColours slots{};
    for (std::size_t s = 0; s < 16; ++s) {
        const Rgb6& c = palette[colourMap[s]];
        // Widening repeats the top bits below, so 63 gives 252 | 3 = 255.
        slots[s] = {expandComponent(c.r), expandComponent(c.g), expandComponent(c.b)};
    }
    return slots;
}

}  // namespace vexilo
