// Pixel blocks: pictures stored column by column put on the screen's rows.
// A block through a slot map, the grid's 273 cells of a redraw, is where
// drawing spends most of its time; on processors with a byte shuffle it is
// transposed and mapped sixteen pixels at a time.
#include <algorithm>
#include <cstring>

#include "ui/graph/graph_state.h"

#if defined(__x86_64__) && !defined(__EMSCRIPTEN__)
#include <tmmintrin.h>
#define VEXILO_BLOCK_SHUFFLE 1
#endif

namespace vexilo {

using namespace graph_state;

namespace graph_state {
bool shuffledBlocks = true;
}

namespace {

// The part of a w x h block at viewport position (x, y) that the clip
// rectangle lets through: its first screen pixel, its size, and where that
// pixel's byte lies in the picture.
struct ClippedBlock {
    int64_t x1 = 0, y1 = 0;
    int cols = 0, rows = 0;
    std::size_t first = 0;  // index into the picture
    std::size_t stride = 0;  // bytes from one column to the next: the picture's height
};

// w and h are at least 1.
bool clipBlock(int x, int y, int w, int h, ClippedBlock& b) {
    const int64_t left = originX + x, top = originY + y;
    const int64_t x1 = std::max<int64_t>(left, clipRect.x1), x2 = std::min<int64_t>(left + w - 1, clipRect.x2);
    const int64_t y1 = std::max<int64_t>(top, clipRect.y1), y2 = std::min<int64_t>(top + h - 1, clipRect.y2);
    if (x1 > x2 || y1 > y2) return false;
    b.x1 = x1;
    b.y1 = y1;
    b.cols = static_cast<int>(x2 - x1 + 1);
    b.rows = static_cast<int>(y2 - y1 + 1);
    b.stride = static_cast<std::size_t>(h);
    b.first = static_cast<std::size_t>(x1 - left) * b.stride + static_cast<std::size_t>(y1 - top);
    return true;
}

// Along the screen's rows, so that each row's writes are contiguous; a
// picture's few hundred bytes stay in the cache while they are read across.
void putSlotRows(const ClippedBlock& b, const uint8_t* columns, const SlotMap& slots) {
    const uint8_t* rowStart = columns + b.first;
    for (int r = 0; r < b.rows; ++r, ++rowStart) {
        uint8_t* out = &screen[b.y1 + r][b.x1];
        const uint8_t* in = rowStart;
        for (int c = 0; c < b.cols; ++c, in += b.stride)
            if (*in < 16) out[c] = static_cast<uint8_t>(slots[*in] & 15);
    }
}

#ifdef VEXILO_BLOCK_SHUFFLE

// t[j], column j of a 16 x 16 tile, becomes row j: four rounds of
// interleaving the first half of the vectors with the second.
__attribute__((target("ssse3"))) void transpose16(__m128i (&t)[16]) {
    for (int round = 0; round < 4; ++round) {
        __m128i next[16];
        for (int i = 0; i < 8; ++i) {
            next[2 * i] = _mm_unpacklo_epi8(t[i], t[i + 8]);
            next[2 * i + 1] = _mm_unpackhi_epi8(t[i], t[i + 8]);
        }
        std::copy(std::begin(next), std::end(next), std::begin(t));
    }
}

// The block in tiles of 16 x 16 pixels: each tile's columns loaded whole,
// turned into rows, mapped by one shuffle and blended into the screen's row
// where the value is a slot and the column lies in the block.
__attribute__((target("ssse3"))) void putSlotRowsShuffled(const ClippedBlock& b, const uint8_t* columns,
                                                           std::size_t size, const SlotMap& slots) {
    alignas(16) uint8_t table[16];
    for (int i = 0; i < 16; ++i) table[i] = static_cast<uint8_t>(slots[i] & 15);
    const __m128i lookup = _mm_load_si128(reinterpret_cast<const __m128i*>(table));
    const __m128i high = _mm_set1_epi8(static_cast<char>(0xF0));
    const __m128i zero = _mm_setzero_si128();
    const __m128i laneIndex = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (int c0 = 0; c0 < b.cols; c0 += 16) {
        const int tileCols = std::min(16, b.cols - c0);
        const __m128i inBlock = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(tileCols)), laneIndex);
        // Sixteen bytes stored at once: the lanes beyond the block write
        // back what they read, so they must lie on the screen's row.
        const bool wholeRows = b.x1 + c0 + 16 <= ScreenWidth;
        for (int r0 = 0; r0 < b.rows; r0 += 16) {
            const int tileRows = std::min(16, b.rows - r0);
            __m128i t[16];
            for (int j = 0; j < 16; ++j) {
                const std::size_t at = b.first + static_cast<std::size_t>(c0 + j) * b.stride + static_cast<std::size_t>(r0);
                if (j >= tileCols) {
                    t[j] = zero;
                } else if (at + 16 <= size) {
                    t[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + at));
                } else {
                    // The picture's last bytes: never read beyond them.
                    alignas(16) uint8_t tail[16] = {};
                    std::memcpy(tail, columns + at, static_cast<std::size_t>(tileRows));
                    t[j] = _mm_load_si128(reinterpret_cast<const __m128i*>(tail));
                }
            }
            transpose16(t);
            for (int r = 0; r < tileRows; ++r) {
                uint8_t* out = &screen[b.y1 + r0 + r][b.x1 + c0];
                const __m128i v = t[r];
                const __m128i drawn = _mm_and_si128(_mm_cmpeq_epi8(_mm_and_si128(v, high), zero), inBlock);
                const __m128i colours = _mm_shuffle_epi8(lookup, v);
                if (wholeRows) {
                    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
                    const __m128i merged = _mm_or_si128(_mm_and_si128(drawn, colours), _mm_andnot_si128(drawn, old));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), merged);
                } else {
                    alignas(16) uint8_t mapped[16], mask[16];
                    _mm_store_si128(reinterpret_cast<__m128i*>(mapped), colours);
                    _mm_store_si128(reinterpret_cast<__m128i*>(mask), drawn);
                    for (int c = 0; c < tileCols; ++c)
                        if (mask[c] != 0) out[c] = mapped[c];
                }
            }
        }
    }
}

bool canShuffle() {
    static const bool supported = __builtin_cpu_supports("ssse3");
    return supported;
}

#endif

}  // namespace

void PutPixelBlock(int x, int y, int w, int h, const uint8_t* columns, const SlotMap& slots) {
    if (w <= 0 || h <= 0) return;
    dirty = true;
    ClippedBlock b;
    if (!clipBlock(x, y, w, h, b)) return;
#ifdef VEXILO_BLOCK_SHUFFLE
    if (shuffledBlocks && canShuffle())
        return putSlotRowsShuffled(b, columns, static_cast<std::size_t>(w) * static_cast<std::size_t>(h), slots);
#endif
    putSlotRows(b, columns, slots);
}

}  // namespace vexilo
