/*
 * Decodes a PNG through libpng into RGBA rows. The calls go in order: begin once, nextRow until it
 * returns false with done() true, then finish. begin checks the signature, sets the limits and
 * chooses the conversions; nextRow works out which image pixels a row covers, reads it with
 * readRaw and, for palette images, converts it with toRgba. libpng's errors pass through onError,
 * which jumps back to the setjmp of the running method, and fail records them; after that nextRow
 * and finish return false.
 */
#include "png/png_decoder.h"

#include <charconv>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace vexilo {

// As in the encoder: libpng's longjmp lands in the method that called it,
// whose frame holds nothing with a destructor.

PngDecoder::PngDecoder(ByteSource& source, const PngLimits& limits) : source_(source), limits_(limits) {}

PngDecoder::~PngDecoder() {
    if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
}

void PngDecoder::onError(png_structp png, png_const_charp message) {
    auto* self = static_cast<PngDecoder*>(png_get_error_ptr(png));
    // The text is copied into the decoder before the jump, where the setjmp branches find it for
    // fail.
    std::snprintf(self->error_, sizeof self->error_, "%s", message);
    png_longjmp(png, 1);
}

// Harmless chunk trouble is ignored. But the width limit is reported as a
// warning just before the error that ends the read, and deserves its own
// words; and a chunk beyond the size limit is only a warning to libpng, which
// would then hold it all.
void PngDecoder::onWarning(png_structp png, png_const_charp message) {
    auto* self = static_cast<PngDecoder*>(png_get_error_ptr(png));
    if (std::strstr(message, "width exceeds user limit")) self->tooWide_ = true;
    if (std::strstr(message, "chunk data is too large")) png_error(png, message);
}

void PngDecoder::onRead(png_structp png, png_bytep out, std::size_t size) {
    auto* self = static_cast<PngDecoder*>(png_get_io_ptr(png));
    // libpng expects exactly size bytes, while a source may deliver fewer at a time. An end of
    // data inside a request therefore means a truncated file.
    while (size > 0) {
        std::ptrdiff_t n = self->source_.read(out, size);
        if (n < 0) {
            self->sourceFailed_ = true;
            png_error(png, "read failed");
        }
        if (n == 0) png_error(png, "truncated file");
        out += n;
        size -= static_cast<std::size_t>(n);
    }
}

bool PngDecoder::fail(const char* why, PngFault fault) {
    failed_ = true;
    message_ = why;
    // A source failure or the width limit reaches fail as an ordinary libpng error, so these flags
    // take precedence over the fault passed in.
    fault_ = sourceFailed_ ? PngFault::Source : tooWide_ ? PngFault::TooWide : fault;
    return false;
}

bool PngDecoder::begin() {
    if (begun_) return fail("decoder already used");
    begun_ = true;
    uint8_t signature[8];
    std::size_t got = 0;
    // The signature is read before libpng is set up, so that a file of another kind, or one
    // shorter than 8 bytes, gets the fault NotPng. png_set_sig_bytes below tells libpng that these
    // bytes are already consumed.
    while (got < sizeof signature) {
        std::ptrdiff_t n = source_.read(signature + got, sizeof signature - got);
        if (n < 0) {
            sourceFailed_ = true;
            return fail("read failed");
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got < sizeof signature || png_sig_cmp(signature, 0, sizeof signature) != 0) return fail("not a PNG image", PngFault::NotPng);
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
    if (png_) info_ = png_create_info_struct(png_);
    if (!png_ || !info_) return fail("out of memory");
    // Errors in the libpng calls below land here. Each method that reads sets its own return
    // point, since jumping into a call that has returned is undefined.
    if (setjmp(png_jmpbuf(png_))) {
        if (tooWide_) {
            std::snprintf(error_, sizeof error_, "image wider than %u pixels", limits_.maxWidth);
        }
        return fail(error_);
    }
    png_set_user_limits(png_, limits_.maxWidth, PNG_UINT_31_MAX);
    png_set_chunk_cache_max(png_, limits_.maxChunksKept);
    png_set_chunk_malloc_max(png_, limits_.maxChunkBytes);
    png_set_read_fn(png_, this, onRead);
    png_set_sig_bytes(png_, sizeof signature);
    png_read_info(png_, info_);
    header_.width = png_get_image_width(png_, info_);
    header_.height = png_get_image_height(png_, info_);
    header_.interlaced = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
    indexed_ = png_get_color_type(png_, info_) == PNG_COLOR_TYPE_PALETTE;
    if (indexed_) {
        png_set_packing(png_);  // 1, 2, 4 bits: one index per byte
        // palette_ points into libpng's own storage, which lives until the destructor frees it.
        png_get_PLTE(png_, info_, &palette_, &paletteSize_);
        // A tRNS chunk may cover fewer entries than the palette has; the rest must be opaque.
        std::memset(paletteAlpha_, 255, sizeof paletteAlpha_);
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        if (png_get_valid(png_, info_, PNG_INFO_tRNS)) png_get_tRNS(png_, info_, &alpha, &alphaCount, nullptr);
        for (int i = 0; i < alphaCount && i < 256; ++i) paletteAlpha_[i] = alpha[i];
    } else {
        // Together these bring the non-palette formats to 8-bit RGBA. The filler adds an opaque
        // alpha where the image has none.
        png_set_expand_gray_1_2_4_to_8(png_);
        if (png_get_valid(png_, info_, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png_);
        png_set_strip_16(png_);
        png_set_gray_to_rgb(png_);
        png_set_filler(png_, 0xff, PNG_FILLER_AFTER);
    }
    png_read_update_info(png_, info_);
    std::size_t rowBytes = png_get_rowbytes(png_, info_);
    std::size_t expected = std::size_t{header_.width} * (indexed_ ? 1 : 4);
    // The code after this counts on one byte per pixel for palette images and four for others; a
    // different row size would make it read the wrong bytes.
    if (rowBytes != expected) png_error(png_, "unexpected pixel layout");
    raw_.resize(rowBytes);
    if (indexed_) rgba_.resize(expected * 4);
    return true;
}

std::optional<int64_t> PngDecoder::numberText(const char* key) const {
    if (!png_ || !info_) return std::nullopt;
    png_textp texts = nullptr;
    int count = png_get_text(png_, info_, &texts, nullptr);
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(texts[i].key, key) != 0) continue;
        std::string_view value(texts[i].text, texts[i].text_length);
        int64_t n = 0;
        // The whole value must be the number: "12" gives 12, while "12x" stops short of the end
        // and "-3" fails the sign test. The search then goes on to the next text with the same
        // key.
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (ec == std::errc() && end == value.data() + value.size() && n >= 0) return n;
    }
    return std::nullopt;
}

bool PngDecoder::readRaw() {
    if (setjmp(png_jmpbuf(png_))) return fail(error_);
    png_read_row(png_, raw_.data(), nullptr);
    return true;
}

bool PngDecoder::toRgba(uint32_t y, uint32_t xStart, uint32_t xStep, uint32_t count) {
    uint8_t* out = rgba_.data();
    for (uint32_t k = 0; k < count; ++k, out += 4) {
        uint8_t index = raw_[k];
        // Checked before the lookup, since an index past paletteSize_ would read beyond libpng's
        // palette. The message gives image coordinates: k = 3 with xStart 4 and xStep 8 is column
        // 28.
        if (index >= paletteSize_) {
            std::snprintf(error_, sizeof error_, "pixel (%u, %u) has palette index %u beyond the %d colours of the palette",
                          xStart + k * xStep, y, unsigned{index}, paletteSize_);
            return fail(error_, PngFault::PaletteIndex);
        }
        out[0] = palette_[index].red;
        out[1] = palette_[index].green;
        out[2] = palette_[index].blue;
        out[3] = paletteAlpha_[index];
    }
    return true;
}

bool PngDecoder::nextRow(PngRow& row) {
    if (failed_ || done_) return false;
    if (!png_) return fail("decoder not begun");
    uint32_t width = header_.width, height = header_.height;
    uint32_t y, xStart = 0, xStep = 1, count = width;
    if (header_.interlaced) {
        // Skips finished passes and those without pixels, for which the image data has no rows: an
        // image 1 pixel wide has nothing in pass 1, which starts at column 4.
        while (pass_ < 7 && (PNG_PASS_COLS(width, pass_) == 0 || passRow_ >= PNG_PASS_ROWS(height, pass_))) {
            ++pass_;
            passRow_ = 0;
        }
        if (pass_ == 7) {
            done_ = true;
            return false;
        }
        // libpng's own interlace handling is not turned on, so a row holds just the pixels of its
        // pass, packed together. In pass 2, row 1 is image row 12 and holds every 4th pixel from
        // column 0.
        y = PNG_ROW_FROM_PASS_ROW(passRow_, pass_);
        xStart = PNG_PASS_START_COL(pass_);
        xStep = 1u << PNG_PASS_COL_SHIFT(pass_);
        count = PNG_PASS_COLS(width, pass_);
    } else {
        if (passRow_ >= height) {
            done_ = true;
            return false;
        }
        y = passRow_;
    }
    if (!readRaw()) return false;
    if (indexed_ && !toRgba(y, xStart, xStep, count)) return false;
    ++passRow_;
    // The row points into the decoder's buffers, so its pixels last until the next call of
    // nextRow.
    row = {y, xStart, xStep, count, indexed_ ? rgba_.data() : raw_.data()};
    return true;
}

bool PngDecoder::finish() {
    if (failed_) return false;
    // done_ is set by the nextRow call that finds no more rows, so reading the last row is not
    // enough; one further call is needed.
    if (!done_) return fail("rows left unread");
    if (setjmp(png_jmpbuf(png_))) return fail(error_);
    png_read_end(png_, info_);
    return true;
}

}  // namespace vexilo
