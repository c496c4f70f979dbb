// A PNG written row by row into a ByteSink: only one row is ever held.
#pragma once

#include <png.h>

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "png/byte_stream.h"
#include "png/colour_match.h"

namespace vexilo {

enum class PngColours { Rgb, Rgba, Indexed };

// Every setting is passed to zlib as given, so the same image and settings
// always give the same bytes.
struct PngCompression {
    int level = 6;
    int strategy = 0;                   // Z_DEFAULT_STRATEGY
    int filters = PNG_FILTER_NONE;      // PNG_FILTER_* bits; several: adaptive
    int memLevel = 8;
    int windowBits = 15;
};

struct PngLayout {
    uint32_t width = 0, height = 0;
    PngColours colours = PngColours::Rgb;
    std::vector<Rgb> palette;           // Indexed: at most 256 entries
    std::vector<uint8_t> paletteAlpha;  // Indexed: alpha of the first entries
    std::vector<std::pair<std::string, std::string>> texts;  // before the image data
    PngCompression compression;
    uint32_t maxHeight = 1000000;       // what other programs read by default
};

class PngEncoder {
public:
    explicit PngEncoder(ByteSink& sink);
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    // Each returns false on failure; message() then says why, and
    // sinkFailed() whether it was the sink that failed.
    bool begin(const PngLayout& layout);
    // One row: width pixels of 3 (Rgb), 4 (Rgba) or 1 (Indexed) bytes.
    bool writeRow(const uint8_t* row);
    bool finish();

    const std::string& message() const { return message_; }
    bool sinkFailed() const { return sinkFailed_; }

private:
    bool fail(const char* why);
    static void onError(png_structp png, png_const_charp message);
    static void onWarning(png_structp png, png_const_charp message);
    static void onWrite(png_structp png, png_bytep data, std::size_t size);
    static void onFlush(png_structp png);

    ByteSink& sink_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    bool failed_ = false, sinkFailed_ = false;
    char error_[200] = "";
    std::string message_;
};

}  // namespace vexilo
