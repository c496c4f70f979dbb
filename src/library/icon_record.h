// The icon picture, the work-file record and the one record buffer.
#pragma once

#include <array>
#include <cstdint>

#include "ui/colour_map.h"

namespace vexilo {

inline constexpr int IconSize = 30;
inline constexpr int IconBytes = IconSize * IconSize;
inline constexpr uint8_t ClearPixel = 16;

// Stored column by column: pixel (x, y), 1-based, is byte (x-1)*30 + (y-1).
struct IconImage {
    std::array<uint8_t, IconBytes> bytes;

    uint8_t& at(int x, int y) { return bytes[(x - 1) * IconSize + (y - 1)]; }
    uint8_t at(int x, int y) const { return bytes[(x - 1) * IconSize + (y - 1)]; }
};
static_assert(sizeof(IconImage) == 900);

struct IconRecord {
    IconImage pixels;
    uint8_t deleted;  // 0 = live
};
static_assert(sizeof(IconRecord) == 901);

inline constexpr int IconRecordBytes = sizeof(IconRecord);

// Every transfer of an icon passes through this buffer. It starts as a blank
// live icon, so a file written before any read gets a blank leading record.
extern IconRecord recordBuffer;

void makeBlank(IconRecord& record);

}  // namespace vexilo
