/*
 * Drives libpng to read a PNG one row at a time. begin checks the signature, reads the chunks
 * before the image data and sets the conversions, so that each pixel arrives as one palette index
 * or four RGBA bytes; nextRow then steps through the rows, pass by pass if interlaced, and finish
 * reads the tail. An error inside libpng jumps to the setjmp of the method that called it, which
 * returns false through fail. A failure is final for nextRow and finish.
 */
#include "png/png_decoder.h"

#include <algorithm>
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

// libpng requires that an error handler does not return. The text is copied to a plain array in
// the object first, so it outlives the jump and needs no allocation.
void PngDecoder::onError(png_structp png, png_const_charp message) {
    auto* self = static_cast<PngDecoder*>(png_get_error_ptr(png));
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
    // libpng expects all size bytes from one call, while a source may give fewer at a time.
    while (size > 0) {
        std::ptrdiff_t n = self->source_.read(out, size);
        if (n < 0) {
            // Set before png_error, which does not come back; fail then reports Source instead of
            // Damaged.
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
    // The flags set in the callbacks outrank the caller's fault, because the code after a jump
    // knows only that something went wrong.
    fault_ = sourceFailed_ ? PngFault::Source : tooWide_ ? PngFault::TooWide : fault;
    return false;
}

bool PngDecoder::begin() {
    if (begun_) return fail("decoder already used");
    begun_ = true;
    uint8_t signature[8];
    std::size_t got = 0;
    // The signature is read without libpng, so that another kind of file, or one shorter than 8
    // bytes, is reported as NotPng rather than as a damaged PNG.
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
    // Every libpng error further down in this method comes back here, including the png_error for
    // an unexpected row size.
    if (setjmp(png_jmpbuf(png_))) {
        if (tooWide_) {
            std::snprintf(error_, sizeof error_, "image wider than %u pixels", limits_.maxWidth);
        }
        return fail(error_);
    }
    // The height limit is the largest a PNG can state, so in effect only the width is limited.
    png_set_user_limits(png_, limits_.maxWidth, PNG_UINT_31_MAX);
    png_set_chunk_cache_max(png_, limits_.maxChunksKept);
    png_set_chunk_malloc_max(png_, limits_.maxChunkBytes);
    png_set_read_fn(png_, this, onRead);
    // Tells libpng that the 8 signature bytes are already consumed; without it png_read_info would
    // look for them again.
    png_set_sig_bytes(png_, sizeof signature);
    png_read_info(png_, info_);
    header_.width = png_get_image_width(png_, info_);
    header_.height = png_get_image_height(png_, info_);
    header_.interlaced = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
    indexed_ = png_get_color_type(png_, info_) == PNG_COLOR_TYPE_PALETTE;
    if (indexed_) {
        png_set_packing(png_);  // 1, 2, 4 bits: one index per byte
        png_colorp colours = nullptr;
        png_get_PLTE(png_, info_, &colours, &paletteSize_);
        paletteSize_ = std::clamp(paletteSize_, 0, 256);
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        // The transparency chunk may cover only the first entries; the others are opaque.
        if (png_get_valid(png_, info_, PNG_INFO_tRNS)) png_get_tRNS(png_, info_, &alpha, &alphaCount, nullptr);
        for (int i = 0; i < paletteSize_; ++i)
            palette_[i] = {colours[i].red, colours[i].green, colours[i].blue, i < alphaCount ? alpha[i] : uint8_t{255}};
    } else {
        // Each of these acts only on the formats it concerns, and together they bring grey, RGB
        // and 16-bit images to 4 bytes a pixel. The filler gives alpha 255 to images that have no
        // alpha of their own.
        png_set_expand_gray_1_2_4_to_8(png_);
        if (png_get_valid(png_, info_, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png_);
        png_set_strip_16(png_);
        png_set_gray_to_rgb(png_);
        png_set_filler(png_, 0xff, PNG_FILLER_AFTER);
    }
    png_read_update_info(png_, info_);
    std::size_t rowBytes = png_get_rowbytes(png_, info_);
    std::size_t expected = std::size_t{header_.width} * (indexed_ ? 1 : 4);
    // The other methods index raw_ by pixel on the strength of this size. An interlaced pass fills
    // only the front of the buffer.
    if (rowBytes != expected) png_error(png_, "unexpected pixel layout");
    raw_.resize(rowBytes);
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
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        // The whole text must be the number: "22" counts, while "22 ", "-3" or a value too big for
        // 64 bits is passed over and a later chunk with the same key is tried.
        if (ec == std::errc() && end == value.data() + value.size() && n >= 0) return n;
    }
    return std::nullopt;
}

// Sets its own jump target, since the one from begin died with that call. Being separate from
// nextRow, it has no locals there that a jump could leave undefined.
bool PngDecoder::readRaw() {
    if (setjmp(png_jmpbuf(png_))) return fail(error_);
    png_read_row(png_, raw_.data(), nullptr);
    return true;
}

bool PngDecoder::checkIndices(uint32_t y, uint32_t xStart, uint32_t xStep, uint32_t count) {
    // Eight indices at a time where the palette is small, as a sheet's is:
    // the pixel to blame is looked for only when there is one.
    const uint8_t* p = raw_.data();
    bool beyond = false;
    uint32_t k = 0;
    if (paletteSize_ == 256) return true;
    // Larger palettes go to the byte loop, as 128 - paletteSize_ would be negative.
    if (paletteSize_ >= 1 && paletteSize_ <= 128) {
        constexpr uint64_t Ones = ~uint64_t{0} / 255;
        const uint64_t add = Ones * uint64_t(128 - paletteSize_);  // carries into bit 7 from paletteSize_ on
        uint64_t seen = 0;
        for (; k + 8 <= count; k += 8) {
            uint64_t v;
            std::memcpy(&v, p + k, 8);
            // With 17 colours add is 111 per byte: index 16 gives 127, index 17 gives 128 and sets
            // bit 7. Or-ing in v catches indices from 128 up, whose sum may wrap (200 + 111 leaves
            // 55); only such a byte can carry into its neighbour, so a good row is never flagged.
            seen |= (v + add) | v;
        }
        beyond = (seen & Ones * 128) != 0;
    }
    // Checks the last count % 8 indices, or the whole row when the fast loop did not run.
    for (; k < count && !beyond; ++k) beyond = p[k] >= paletteSize_;
    if (!beyond) return true;
    k = 0;
    while (raw_[k] < paletteSize_) ++k;
    std::snprintf(error_, sizeof error_, "pixel (%u, %u) has palette index %u beyond the %d colours of the palette",
                  xStart + k * xStep, y, unsigned{raw_[k]}, paletteSize_);
    return fail(error_, PngFault::PaletteIndex);
}

void PngDecoder::toRgba(uint32_t count) {
    if (rgba_.empty()) rgba_.resize(std::size_t{header_.width} * 4);
    uint8_t* out = rgba_.data();
    for (uint32_t k = 0; k < count; ++k, out += 4) std::memcpy(out, palette_[raw_[k]].data(), 4);
}

// The row points into raw_ or rgba_, so it holds only until the next call.
bool PngDecoder::nextRow(PngRow& row) {
    if (failed_ || done_) return false;
    if (!png_) return fail("decoder not begun");
    uint32_t width = header_.width, height = header_.height;
    uint32_t y, xStart = 0, xStep = 1, count = width;
    if (header_.interlaced) {
        // Skips passes without pixels, which small images have: at width 4 the second pass,
        // starting at column 4, has no columns. A 30 pixel wide image has 4 in the first pass, at
        // 0, 8, 16 and 24.
        while (pass_ < 7 && (PNG_PASS_COLS(width, pass_) == 0 || passRow_ >= PNG_PASS_ROWS(height, pass_))) {
            ++pass_;
            passRow_ = 0;
        }
        if (pass_ == 7) {
            done_ = true;
            return false;
        }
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
    if (indexed_ && !checkIndices(y, xStart, xStep, count)) return false;
    ++passRow_;
    row = {y, xStart, xStep, count, nullptr, nullptr};
    if (!indexed_)
        row.rgba = raw_.data();
    else if (indexedRows_)
        row.indices = raw_.data();
    else {
        toRgba(count);
        row.rgba = rgba_.data();
    }
    return true;
}

bool PngDecoder::finish() {
    if (failed_) return false;
    // done_ is set only by the nextRow call that finds no further row, so the caller has to read
    // until nextRow returns false, not just height times.
    if (!done_) return fail("rows left unread");
    if (setjmp(png_jmpbuf(png_))) return fail(error_);
    png_read_end(png_, info_);
    return true;
}

}  // namespace vexilo
