// A PNG read row by row from a ByteSource, in bounded memory: the width is
// limited, and so are the ancillary chunks libpng keeps and the memory any
// one of them may take. The height is not: a tall image costs time, not
// memory. Rows come as 8-bit RGBA whatever the image's own format, or, for a
// palette image when the caller asks, as the indices themselves; palette
// indices beyond the palette are an error that names the pixel.
//
// An interlaced image comes pass by pass: each pass's rows hold every
// xStep-th pixel from xStart, so the reader still holds one row at a time.
#pragma once

#include <png.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "png/byte_stream.h"

namespace vexilo {

// Each pixel of width costs about 50 bytes at most while reading a sheet
// (libpng's two rows of 16-bit RGBA, the RGBA row, a row of tiles): about
// 12 MB at this width.
inline constexpr uint32_t MaxPngWidth = 250000;

struct PngLimits {
    uint32_t maxWidth = MaxPngWidth;
    uint32_t maxChunksKept = 64;             // text and other ancillary chunks
    std::size_t maxChunkBytes = 4u << 20;    // any chunk but the image data
};

struct PngHeader {
    uint32_t width = 0, height = 0;
    bool interlaced = false;
};

enum class PngFault { None, Source, NotPng, TooWide, PaletteIndex, Damaged };

// A palette entry as RGBA, its alpha from the image's transparency.
using PngPaletteEntry = std::array<uint8_t, 4>;

// One row of pixels: pixel k is at (xStart + k * xStep, y). Exactly one of
// rgba and indices is set.
struct PngRow {
    uint32_t y = 0, xStart = 0, xStep = 1, count = 0;
    const uint8_t* rgba = nullptr;     // count pixels of 4 bytes
    const uint8_t* indices = nullptr;  // count palette indices, each within palette()
};

class PngDecoder {
public:
    explicit PngDecoder(ByteSource& source, const PngLimits& limits = {});
    ~PngDecoder();
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    // Reads everything up to the image data. False on failure: message()
    // says why, sourceFailed() whether the source itself failed.
    bool begin();
    const PngHeader& header() const { return header_; }
    // A text chunk before the image data holding a whole number >= 0.
    std::optional<int64_t> numberText(const char* key) const;

    // Rows of a palette image as indices (PngRow::indices) rather than RGBA,
    // so that a caller can map each entry once instead of each pixel; set
    // before the first row. Other images still come as RGBA.
    void indexedRows(bool on) { indexedRows_ = on; }
    // After begin(): whether the image has a palette, and its entries.
    bool indexed() const { return indexed_; }
    std::span<const PngPaletteEntry> palette() const {
        return {palette_.data(), static_cast<std::size_t>(paletteSize_)};
    }

    // The next row; false at the end (done() is then true) or on failure.
    bool nextRow(PngRow& row);
    // After the last row: reads the chunks after the image data, so that a
    // cut or damaged end is noticed.
    bool finish();
    bool done() const { return done_; }

    const std::string& message() const { return message_; }
    PngFault fault() const { return fault_; }

private:
    bool fail(const char* why, PngFault fault = PngFault::Damaged);
    bool readRaw();
    bool checkIndices(uint32_t y, uint32_t xStart, uint32_t xStep, uint32_t count);
    void toRgba(uint32_t count);
    static void onError(png_structp png, png_const_charp message);
    static void onWarning(png_structp png, png_const_charp message);
    static void onRead(png_structp png, png_bytep out, std::size_t size);

    ByteSource& source_;
    PngLimits limits_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    PngHeader header_;
    bool indexed_ = false, indexedRows_ = false;
    std::array<PngPaletteEntry, 256> palette_{};
    int paletteSize_ = 0;
    std::vector<uint8_t> raw_, rgba_;
    int pass_ = 0;                 // the pass being read: 0..6, always 0 when not interlaced
    uint32_t passRow_ = 0;         // the next row of that pass
    bool begun_ = false, failed_ = false, done_ = false;
    bool sourceFailed_ = false, tooWide_ = false;
    PngFault fault_ = PngFault::None;
    char error_[200] = "";
    std::string message_;
};

}  // namespace vexilo
