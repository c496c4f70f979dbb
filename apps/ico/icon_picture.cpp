/*
 * Turns an icon's stored bytes into square row-by-row pictures. Every pixel is read through
 * iconValue(), which settles the storage order and damaged values; framedPicture() then adds the
 * border and either halves or enlarges the result.
 */
#include "ico/icon_picture.h"

#include <algorithm>

namespace vexilo {

// Icons are stored column by column: (2, 5) is byte 2 * 30 + 5 = 65.
uint8_t iconValue(IconPixels icon, int x, int y) {
    return std::min(icon[std::size_t(x) * IconSize + std::size_t(y)], ClearPixel);
}

uint8_t reducedBlock(uint8_t topLeft, uint8_t topRight, uint8_t bottomLeft, uint8_t bottomRight) {
    const uint8_t v[4] = {topLeft, topRight, bottomLeft, bottomRight};
    uint8_t best = v[0];
    int bestCount = 0;
    // The values 3, 5, 3, 5 give 3: both occur twice, and 3 was met first.
    for (int i = 0; i < 4; ++i) {
        int count = int(std::count(v, v + 4, v[i]));
        if (count > bestCount) {  // strictly more: the earlier one keeps a tie
            best = v[i];
            bestCount = count;
        }
    }
    return best;
}

std::vector<uint8_t> framedPicture(IconPixels icon, int side) {
    std::vector<uint8_t> framed(std::size_t(FramedSide) * FramedSide, ClearPixel);
    for (int y = 0; y < IconSize; ++y)
        for (int x = 0; x < IconSize; ++x) framed[std::size_t(y + 1) * FramedSide + std::size_t(x + 1)] = iconValue(icon, x, y);
    std::vector<uint8_t> out(std::size_t(side) * std::size_t(side), ClearPixel);
    // Only side 16 fits here: its last block reads rows and columns 30 and 31, the end of the
    // framed picture.
    if (side < FramedSide) {
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                auto at = [&](int dx, int dy) { return framed[std::size_t(2 * y + dy) * FramedSide + std::size_t(2 * x + dx)]; };
                out[std::size_t(y) * std::size_t(side) + std::size_t(x)] = reducedBlock(at(0, 0), at(1, 0), at(0, 1), at(1, 1));
            }
        return out;
    }
    // Needs a multiple of FramedSide. For 256, k is 8, and column 17 repeats framed column 2.
    const int k = side / FramedSide;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            out[std::size_t(y) * std::size_t(side) + std::size_t(x)] = framed[std::size_t(y / k) * FramedSide + std::size_t(x / k)];
    return out;
}

}  // namespace vexilo
