/*
 * Writes an 8-bit PNG to a ByteSink through libpng. begin sets up the format, palette and texts
 * and writes the chunks before the image data; then come writeRow for each row from the top and
 * finish for the end. An encoder serves one image. Errors jump from onError to the setjmp of the
 * running method, and fail keeps their text for message().
 */
#include "png/png_encoder.h"

#include <csetjmp>
#include <cstdio>

namespace vexilo {

// libpng reports errors by longjmp back into the method that called it. The
// methods keep nothing with a destructor in their own frame, so the jump
// skips none; what outlives a call lives in the encoder.

PngEncoder::PngEncoder(ByteSink& sink) : sink_(sink) {}

PngEncoder::~PngEncoder() {
    if (png_) png_destroy_write_struct(&png_, info_ ? &info_ : nullptr);
}

void PngEncoder::onError(png_structp png, png_const_charp message) {
    auto* self = static_cast<PngEncoder*>(png_get_error_ptr(png));
    std::snprintf(self->error_, sizeof self->error_, "%s", message);
    png_longjmp(png, 1);
}

// Takes the place of libpng's default handler, which prints warnings to stderr.
void PngEncoder::onWarning(png_structp, png_const_charp) {}

void PngEncoder::onWrite(png_structp png, png_bytep data, std::size_t size) {
    auto* self = static_cast<PngEncoder*>(png_get_io_ptr(png));
    if (!self->sink_.write(data, size)) {
        self->sinkFailed_ = true;
        // Does not return: it goes through onError and makes the running method return false.
        png_error(png, "write failed");
    }
}

// Empty but needed: without it libpng would use its default flush, which takes the io pointer for
// a FILE.
void PngEncoder::onFlush(png_structp) {}

bool PngEncoder::fail(const char* why) {
    failed_ = true;
    message_ = why;
    return false;
}

bool PngEncoder::begin(const PngLayout& layout) {
    if (png_ || failed_) return fail("encoder already used");
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
    if (png_) info_ = png_create_info_struct(png_);
    if (!png_ || !info_) return fail("out of memory");
    // The limit of 256 also protects the fixed palette array below. Fewer alphas than colours are
    // fine, as entries without one are opaque.
    if (layout.colours == PngColours::Indexed && (layout.palette.empty() || layout.palette.size() > 256 ||
                                                  layout.paletteAlpha.size() > layout.palette.size()))
        return fail("bad palette");
    if (setjmp(png_jmpbuf(png_))) return fail(error_);
    png_set_write_fn(png_, this, onWrite, onFlush);
    // Replaces libpng's default limits. A width or height of 0 is still refused, by png_set_IHDR.
    png_set_user_limits(png_, PNG_UINT_31_MAX, layout.maxHeight);
    const PngCompression& z = layout.compression;
    png_set_compression_level(png_, z.level);
    png_set_compression_strategy(png_, z.strategy);
    png_set_compression_mem_level(png_, z.memLevel);
    png_set_compression_window_bits(png_, z.windowBits);
    png_set_filter(png_, PNG_FILTER_TYPE_BASE, z.filters);
    int type = layout.colours == PngColours::Rgb    ? PNG_COLOR_TYPE_RGB
               : layout.colours == PngColours::Rgba ? PNG_COLOR_TYPE_RGBA
                                                    : PNG_COLOR_TYPE_PALETTE;
    png_set_IHDR(png_, info_, layout.width, layout.height, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (layout.colours == PngColours::Indexed) {
        png_color palette[256];
        for (std::size_t i = 0; i < layout.palette.size(); ++i)
            palette[i] = {layout.palette[i].r, layout.palette[i].g, layout.palette[i].b};
        png_set_PLTE(png_, info_, palette, static_cast<int>(layout.palette.size()));
        if (!layout.paletteAlpha.empty())
            png_set_tRNS(png_, info_, layout.paletteAlpha.data(), static_cast<int>(layout.paletteAlpha.size()),
                         nullptr);
    }
    if (!layout.texts.empty()) {
        png_text texts[8]{};
        int count = 0;
        for (const auto& [key, value] : layout.texts) {
            // The array has room for eight texts; further ones are left out.
            if (count == 8) break;
            texts[count].compression = PNG_TEXT_COMPRESSION_NONE;
            texts[count].key = const_cast<char*>(key.c_str());
            texts[count].text = const_cast<char*>(value.c_str());
            texts[count].text_length = value.size();
            ++count;
        }
        png_set_text(png_, info_, texts, count);
    }
    // The texts are set before this call, so they come ahead of the image data, where
    // PngDecoder::numberText can find them after begin.
    png_write_info(png_, info_);
    return true;
}

bool PngEncoder::writeRow(const uint8_t* row) {
    // Returns without calling fail, so that message_ keeps the first reason.
    if (failed_) return false;
    if (!png_) return fail("encoder not begun");
    if (setjmp(png_jmpbuf(png_))) return fail(error_);
    png_write_row(png_, row);
    return true;
}

bool PngEncoder::finish() {
    if (failed_) return false;
    if (!png_) return fail("encoder not begun");
    if (setjmp(png_jmpbuf(png_))) return fail(error_);
    // This still writes to the sink and can fail, so the image is complete only once finish has
    // returned true.
    png_write_end(png_, info_);
    return true;
}

}  // namespace vexilo
