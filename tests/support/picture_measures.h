// How crisp a scaled picture is. Of the drawn pixels (those not of the
// background colour, when one is given): the share that are exactly one of
// the screen's colours, and the share in blends at least two pixels wide.
// A blend is a pixel of no screen colour; it is two pixels wide when the
// run of blends through it is at least two long both across and down: a
// crisp edge is a line of blends one pixel wide, however long.
#pragma once

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace vexilo {

struct Crispness {
    double exact = 0;      // 0..1
    double wideBlend = 0;  // 0..1
};

// pixels: the scaled picture, w by h, row by row; only the colour channels
// count (the top byte is ignored).
inline Crispness measureCrispness(const uint32_t* pixels, int w, int h,
                                  const std::unordered_set<uint32_t>& screenColours, long background = -1) {
    const std::size_t n = static_cast<std::size_t>(w) * h;
    std::vector<uint8_t> blended(n);
    for (std::size_t i = 0; i < n; ++i) blended[i] = screenColours.count(pixels[i] & 0xFFFFFFu) == 0;
    // The length of the run of blends through each pixel, along its row and
    // along its column.
    std::vector<int> across(n, 0), down(n, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w;) {
            const std::size_t row = static_cast<std::size_t>(y) * w;
            int end = x;
            while (end < w && blended[row + end]) ++end;
            for (int i = x; i < end; ++i) across[row + i] = end - x;
            x = std::max(end, x + 1);
        }
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h;) {
            int end = y;
            while (end < h && blended[static_cast<std::size_t>(end) * w + x]) ++end;
            for (int i = y; i < end; ++i) down[static_cast<std::size_t>(i) * w + x] = end - y;
            y = std::max(end, y + 1);
        }
    long counted = 0, exact = 0, wide = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (background >= 0 && static_cast<long>(pixels[i] & 0xFFFFFFu) == background) continue;
        ++counted;
        exact += !blended[i];
        wide += blended[i] && across[i] >= 2 && down[i] >= 2;
    }
    if (counted == 0) return {1, 0};
    return {static_cast<double>(exact) / counted, static_cast<double>(wide) / counted};
}

}  // namespace vexilo
