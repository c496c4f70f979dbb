// PNG files in any of their forms, written and read with libpng's own calls,
// so that the project's PNG code is checked against an independent one.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace vexilo::test {

// A PNG in any of its forms. `pixels` holds the samples row by row as the
// format stores them (16-bit samples big-endian), or palette indices.
struct PngForm {
    uint32_t width = 30, height = 30;
    int colourType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint8_t> pixels;
    std::vector<png_color> palette;
    std::vector<uint8_t> paletteAlpha;  // tRNS of a palette image
    std::vector<std::pair<std::string, std::string>> texts;
};

// Gives the number of samples per pixel. The default case serves palette images, where a pixel is
// one index whatever the palette holds.
inline int channelsOf(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY: return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGBA: return 4;
        default: return 1;
    }
}

inline std::vector<uint8_t> encodePng(const PngForm& s) {
    std::vector<uint8_t> out;
    // The empty warning callback drops libpng's warnings. The error callback is null, so libpng's
    // own handler runs and jumps back to the setjmp below.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr,
                                              [](png_structp, png_const_charp) {});
    png_infop info = png_create_info_struct(png);
    // This must stand before the first write call: a libpng error returns here a second time with
    // a nonzero value. The test is then marked failed and the caller gets an empty vector.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "test PNG could not be written";
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colourType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty())
        png_set_PLTE(png, info, const_cast<png_colorp>(s.palette.data()), static_cast<int>(s.palette.size()));
    if (!s.paletteAlpha.empty())
        png_set_tRNS(png, info, const_cast<png_bytep>(s.paletteAlpha.data()), static_cast<int>(s.paletteAlpha.size()),
                     nullptr);
    // The png_text entries point into the strings of `s`. libpng copies them in png_set_text,
    // which must come before png_write_info for the texts to precede the image data.
    std::vector<png_text> texts(s.texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i].compression = PNG_TEXT_COMPRESSION_NONE;
        texts[i].key = const_cast<char*>(s.texts[i].first.c_str());
        texts[i].text = const_cast<char*>(s.texts[i].second.c_str());
        texts[i].text_length = s.texts[i].second.size();
    }
    if (!texts.empty()) png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
    png_write_info(png, info);
    // Indices beyond the palette are what some tests are about.
    png_set_check_for_invalid_index(png, 1);
    // An index beyond the palette is a benign error to libpng. Allowed here, it becomes a warning,
    // and the empty callback swallows it.
    png_set_benign_errors(png, 1);
    // Gives 7 passes for an Adam7 image and 1 otherwise. The full set of rows is handed over in
    // each pass, and libpng picks the pixels that belong to it.
    int passes = png_set_interlace_handling(png);
    // Rounds up to whole bytes for samples narrower than a byte: 30 palette pixels of 4 bits take
    // (120 + 7) / 8 = 15 bytes, 30 RGB pixels of 16 bits take 180.
    std::size_t rowBytes = (std::size_t{s.width} * channelsOf(s.colourType) * s.bitDepth + 7) / 8;
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < s.height; ++y)
            png_write_row(png, const_cast<png_bytep>(s.pixels.data() + y * rowBytes));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An 8-bit RGBA image from a function of the pixel position.
template <typename F>
PngForm rgbaImage(uint32_t width, uint32_t height, F colourAt) {
    PngForm s;
    s.width = width;
    s.height = height;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            std::array<uint8_t, 4> c = colourAt(x, y);
            s.pixels.insert(s.pixels.end(), c.begin(), c.end());
        }
    return s;
}

struct DecodedPng {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::array<uint8_t, 4> at(uint32_t x, uint32_t y) const {
        // Coordinates count from 0 and are not checked, so x must be below width and y below
        // height.
        const uint8_t* p = &rgba[(std::size_t{y} * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

inline DecodedPng decodePng(const std::filesystem::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    DecodedPng d;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        ADD_FAILURE() << file << ": " << image.message;
        return d;
    }
    // The format has to be chosen between the begin and finish calls, and before PNG_IMAGE_SIZE,
    // which computes the buffer size from it. libpng then converts whatever the file holds to
    // 8-bit RGBA.
    image.format = PNG_FORMAT_RGBA;
    d.width = image.width;
    d.height = image.height;
    d.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, d.rgba.data(), 0, nullptr)) ADD_FAILURE() << image.message;
    png_image_free(&image);
    return d;
}

}  // namespace vexilo::test
