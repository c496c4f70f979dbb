// An icon as the pictures that other programs take: row by row, each value
// a slot 0..15 or clear (16); values 17..255 of a damaged file are clear,
// as on a sheet.
//
// A Windows icon wants square pictures of 16 to 256 pixels. Its 32-pixel
// picture is the icon centred with a one-pixel clear border (the usual
// 30-on-32 of small icons), the larger ones that picture scaled by 2, 4
// and 8. 16 pixels is no integer scale: each 2x2 block of the 32-pixel
// picture becomes its most frequent value, clear counting as a value, a
// tie going to the first of the block in the order top-left, top-right,
// bottom-left, bottom-right. The web page reduces by the same rule.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "files/icon_format.h"

namespace vexilo {

using IconPixels = std::span<const uint8_t, IconBytes>;

// The icon's value at (x, y), 0-based from the top left.
uint8_t iconValue(IconPixels icon, int x, int y);

inline constexpr int FramedSide = IconSize + 2;
// The most frequent of a 2x2 block's values, ties to the first.
uint8_t reducedBlock(uint8_t topLeft, uint8_t topRight, uint8_t bottomLeft, uint8_t bottomRight);

// The picture of a Windows icon's entry: side 16, 32, 64, 128 or 256.
std::vector<uint8_t> framedPicture(IconPixels icon, int side);

}  // namespace vexilo
