// Bytes in memory for the PNG tests, and decoding a whole image through the
// row reader.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "png/png_decoder.h"
#include "support/png_forms.h"

namespace vexilo::test {

using Bytes = std::vector<uint8_t>;

class MemorySink : public ByteSink {
public:
    bool write(const void* data, std::size_t size) override {
        // A write that would cross the limit is refused whole: with 90 bytes held and a limit of
        // 100, 10 more fit and 11 leave bytes unchanged.
        if (failAfter >= 0 && bytes.size() + size > std::size_t(failAfter)) return false;
        auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
        return true;
    }
    Bytes bytes;
    long failAfter = -1;  // refuse writes beyond this many bytes
};

struct DecodeResult {
    bool ok = false;
    PngHeader header;
    std::vector<std::array<uint8_t, 4>> pixels;  // row by row
    std::vector<int> visits;                     // how often each pixel came
    PngFault fault = PngFault::None;
    std::string message;
    int rows = 0;
    int indexRows = 0;  // of them, rows that came as palette indices
};

// Every row into pixels; with indexedRows, a palette image's rows come as
// indices and are looked up in the decoder's palette here.
inline DecodeResult decodeAll(const Bytes& file, const PngLimits& limits = {}, bool indexedRows = false) {
    MemorySource source(file);
    PngDecoder png(source, limits);
    png.indexedRows(indexedRows);
    DecodeResult r;
    if (png.begin()) {
        r.header = png.header();
        std::size_t n = std::size_t{r.header.width} * r.header.height;
        if (n <= (1u << 24)) {
            r.pixels.resize(n);
            r.visits.resize(n);
        }
        PngRow row;
        while (png.nextRow(row)) {
            ++r.rows;
            EXPECT_NE(row.rgba == nullptr, row.indices == nullptr) << "row " << row.y;
            if (row.indices) ++r.indexRows;
            if (r.pixels.empty()) continue;
            for (uint32_t k = 0; k < row.count; ++k) {
                std::size_t at = std::size_t{row.y} * r.header.width + row.xStart + k * row.xStep;
                if (row.indices) {
                    EXPECT_LT(row.indices[k], png.palette().size());
                    r.pixels[at] = png.palette()[row.indices[k]];
                } else {
                    std::copy(row.rgba + k * 4, row.rgba + k * 4 + 4, r.pixels[at].begin());
                }
                ++r.visits[at];
            }
        }
        r.ok = png.done() && png.finish();
    }
    r.fault = png.fault();
    r.message = png.message();
    return r;
}

}  // namespace vexilo::test
