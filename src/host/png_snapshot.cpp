#include "host/png_snapshot.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace vexilo {
namespace {

// Kept apart from the C++ objects of the caller: libpng reports errors by
// longjmp, which must not cross anything with a destructor.
bool encode(std::FILE* file, const uint8_t* rgbRows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    png_set_compression_strategy(png, 0);
    png_set_compression_mem_level(png, 8);
    png_set_compression_window_bits(png, 15);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, ScreenWidth, ScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < ScreenHeight; ++y)
        png_write_row(png, rgbRows + static_cast<size_t>(y) * ScreenWidth * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writePngSnapshot(const std::string& path, const Frame& frame) {
    uint8_t lut[16][3];
    for (int i = 0; i < 16; ++i) {
        lut[i][0] = expandComponent(frame.palette[i].r);
        lut[i][1] = expandComponent(frame.palette[i].g);
        lut[i][2] = expandComponent(frame.palette[i].b);
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(ScreenWidth) * ScreenHeight * 3);
    for (size_t i = 0; i < static_cast<size_t>(ScreenWidth) * ScreenHeight; ++i) {
        const uint8_t* c = lut[frame.pixels[i] & 15];
        rgb[i * 3] = c[0];
        rgb[i * 3 + 1] = c[1];
        rgb[i * 3 + 2] = c[2];
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = encode(file, rgb.data());
    if (std::fflush(file) != 0 || std::ferror(file)) ok = false;
    if (std::fclose(file) != 0) ok = false;
    return ok;
}

}  // namespace vexilo
