// A Windows icon file (.ico) of one icon, as desktops, file managers and
// browsers read it: an ICONDIR of five entries, 16, 32, 64, 128 and 256
// pixels (icon_picture.h), each 32 bits with alpha. Entries up to 64 pixels
// are bitmaps (BGRA rows bottom-up, then the AND mask), which every reader
// takes; the larger ones PNG images, as the format allows from 256 down and
// keeps them small. Clear pixels are transparent: alpha 0, mask bit set.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ico/icon_picture.h"

namespace vexilo {

inline constexpr std::array<int, 5> WindowsIconSides = {16, 32, 64, 128, 256};
inline constexpr int LargestBitmapSide = 64;

std::vector<uint8_t> windowsIconFile(IconPixels icon, const SlotColours& colours);

}  // namespace vexilo
