// Icon files as plain bytes, for tools that handle whole files at once: the
// record layout, a summary of a file, the colours the program shows for each
// slot and the nearest slot for any colour. No globals, no screen, no I/O.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "library/icon_record.h"

namespace vexilo {

inline constexpr std::size_t IconFileRecordSize = 900;
static_assert(IconFileRecordSize == sizeof(IconImage));

struct Rgb {
    uint8_t r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// What `info` reports. Pixels outside 0..16 are counted in the icons only,
// since the leading record is never loaded.
struct IconFileSummary {
    int64_t records = 0;        // whole 900-byte records
    int64_t icons = 0;          // records - 1, never below 0
    int64_t trailingBytes = 0;  // a partial record at the end, ignored
    int64_t outOfRangePixels = 0;
};

IconFileSummary summariseIconFile(std::span<const uint8_t> file);

// Icons of a file's bytes, numbered from 1 (record k is icon k).
int64_t iconCountOf(std::size_t fileBytes);
std::span<const uint8_t, IconFileRecordSize> iconBytes(std::span<const uint8_t> file, int64_t icon);

// The 16 display colours as the program shows them, 8 bits per component.
Rgb displayColour(uint8_t colour);
// A slot's colour through colourMap; only for slots 0..15.
Rgb slotColour(uint8_t slot);
// Inverse of colourMap: the slot shown in a display colour 0..15.
uint8_t slotOfDisplayColour(uint8_t colour);
// The slot whose shown colour is nearest in CIE L*a*b* (1976 distance).
uint8_t nearestSlot(Rgb colour);

}  // namespace vexilo
