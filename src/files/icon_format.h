// What the file tool tells of icon files: a summary of a file, and the
// colours the program shows for the slots. No globals, no screen, no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "library/icon_record.h"
#include "png/colour_match.h"

namespace vexilo {

// What `info` reports. Pixels outside 0..16 are counted in the icons only
// (IconFileReader's), since the leading record is never loaded.
struct IconFileSummary {
    int64_t records = 0;        // whole 900-byte records
    int64_t icons = 0;          // records - 1, never below 0
    int64_t trailingBytes = 0;  // a partial record at the end, ignored
    int64_t outOfRangePixels = 0;
};

// The counts that follow from a file's size; outOfRangePixels stays 0.
IconFileSummary summaryOfSize(uint64_t fileBytes);
// Adds the stray pixels of consecutive icons.
void countOutOfRange(IconFileSummary& summary, std::span<const uint8_t> icons);

// The colours the program shows for the 16 slots: its palette through the
// colour map, 8 bits a component.
SlotColours shownSlotColours();

}  // namespace vexilo
