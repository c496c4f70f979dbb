// The row encoder and the bounded row decoder, against libpng used directly.
#include <zlib.h>

#include <cstring>

#include "png/png_encoder.h"
#include "png_test_support.h"
#include "support/temp_dir.h"

namespace vexilo::test {
namespace {

// Each channel depends on the position and wraps modulo 256, so a pixel that lands in the wrong
// place is likely to differ from what is expected there. For x 1, y 2 it is {9, 26, 3, 37}. Both
// the writing and the checking side call this, so no expected image is stored.
std::array<uint8_t, 4> colourAt(uint32_t x, uint32_t y) {
    return {uint8_t(x * 7 + y), uint8_t(y * 13), uint8_t(x ^ y), uint8_t(x * 31 + y * 3)};
}

// Writes width x height through the encoder; channels 3, 4 or 1 (indices x+y mod 5).
Bytes encodeWith(PngColours colours, uint32_t width, uint32_t height) {
    MemorySink sink;
    PngEncoder png(sink);
    PngLayout layout;
    layout.width = width;
    layout.height = height;
    layout.colours = colours;
    // Five colours, because the rows hold x+y mod 5. The alpha list is shorter: entries 0 to 2 get
    // 255, 0 and 128, and the tests expect entries 3 and 4 to read back opaque.
    layout.palette = {{1, 2, 3}, {40, 50, 60}, {255, 0, 0}, {0, 255, 0}, {9, 9, 9}};
    layout.paletteAlpha = {255, 0, 128};
    // Read back by the number text test: one whole number, one with a trailing letter, one
    // negative.
    layout.texts = {{"count", "42"}, {"junk", "12x"}, {"negative", "-3"}};
    EXPECT_TRUE(png.begin(layout)) << png.message();
    std::size_t channels = colours == PngColours::Rgb ? 3 : colours == PngColours::Rgba ? 4 : 1;
    Bytes row(width * channels);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            if (channels == 1) {
                row[x] = uint8_t((x + y) % 5);
                continue;
            }
            std::array<uint8_t, 4> c = colourAt(x, y);
            // Copies only as many channels as the form has, so an RGB row drops the alpha of
            // colourAt and the checks must expect 255 there.
            std::copy(c.begin(), c.begin() + channels, row.begin() + x * channels);
        }
        EXPECT_TRUE(png.writeRow(row.data()));
    }
    EXPECT_TRUE(png.finish()) << png.message();
    return sink.bytes;
}

TEST(PngCodec, EncodedImagesDecodeToTheirPixelsInEveryForm) {
    const PngColours forms[] = {PngColours::Rgb, PngColours::Rgba, PngColours::Indexed};
    // The palette of encodeWith with its transparency filled out to all five entries; the two must
    // be changed together.
    const std::array<uint8_t, 4> palette[] = {
        {1, 2, 3, 255}, {40, 50, 60, 0}, {255, 0, 0, 128}, {0, 255, 0, 255}, {9, 9, 9, 255}};
    for (PngColours form : forms) {
        // 37 x 11 keeps width and height different, so mixing them up cannot go unnoticed.
        Bytes file = encodeWith(form, 37, 11);
        // libpng's own reader agrees with ours.
        const testing::TempDir dir("png");
        const std::filesystem::path tmp = dir / "sheet.png";
        FILE* f = std::fopen(tmp.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
        DecodedPng independent = decodePng(tmp);

        DecodeResult r = decodeAll(file);
        ASSERT_TRUE(r.ok) << r.message;
        ASSERT_EQ(r.header.width, 37u);
        ASSERT_EQ(r.header.height, 11u);
        EXPECT_FALSE(r.header.interlaced);
        for (uint32_t y = 0; y < 11; ++y)
            for (uint32_t x = 0; x < 37; ++x) {
                std::array<uint8_t, 4> want = form == PngColours::Indexed ? palette[(x + y) % 5] : colourAt(x, y);
                // RGB carries no alpha, so both readers must give full opacity instead of the
                // alpha of colourAt.
                if (form == PngColours::Rgb) want[3] = 255;
                ASSERT_EQ(r.pixels[y * 37 + x], want) << int(form) << " at " << x << "," << y;
                ASSERT_EQ(independent.at(x, y), want) << int(form) << " at " << x << "," << y;
            }
    }
}

// A palette image of `entries` colours, indices (x * 3 + y * 7) % entries,
// the transparency of the first third of them given.
PngForm paletteImage(uint32_t width, uint32_t height, int entries, int bitDepth, bool interlaced) {
    PngForm form;
    form.width = width;
    form.height = height;
    form.colourType = PNG_COLOR_TYPE_PALETTE;
    form.bitDepth = bitDepth;
    form.interlaced = interlaced;
    for (int i = 0; i < entries; ++i) form.palette.push_back({uint8_t(i * 37), uint8_t(255 - i), uint8_t(i * i)});
    // Integer division: 17 entries give 5 alphas, and 2 entries give none at all.
    for (int i = 0; i < entries / 3; ++i) form.paletteAlpha.push_back(uint8_t(i * 101));
    // Pixels per byte, and the row length rounded up to whole bytes. At 4 bits two pixels share a
    // byte, so 41 pixels take (41 + 1) / 2 = 21 bytes.
    const uint32_t perByte = 8 / uint32_t(bitDepth), rowBytes = (width + perByte - 1) / perByte;
    // Starts at zero because the indices are ORed in below, several to a byte at the small depths.
    form.pixels.assign(std::size_t{rowBytes} * height, 0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t index = (x * 3 + y * 7) % uint32_t(entries);
            // PNG puts the leftmost pixel in the highest bits: at 4 bits x 0 shifts by 4 and x 1
            // by 0; at 1 bit x 0 shifts by 7. An index must fit in bitDepth bits, or it would
            // spill into its neighbour, so entries may not exceed 2 to the power of bitDepth.
            uint32_t shift = 8 - uint32_t(bitDepth) * (x % perByte + 1);
            form.pixels[y * rowBytes + x / perByte] |= uint8_t(index << shift);
        }
    return form;
}

// Decodes each file twice, as RGBA and as indices, and demands the same pixels. Since both could
// be wrong in the same way, two pixels are also checked against the formula of paletteImage.
TEST(PngCodec, PaletteRowsAsIndicesLookUpToTheirRgbaRows) {
    struct Case {
        uint32_t width, height;
        int entries, bitDepth;
        bool interlaced;
    };
    // Widths 37 and 41 leave the last byte of a row partly filled at the depths below 8. At 8 bits
    // the palettes run from 17 entries to the full 256, with and without interlacing.
    const Case cases[] = {
        {37, 11, 2, 1, false}, {37, 11, 4, 2, false}, {41, 9, 16, 4, false}, {30, 30, 17, 8, false},
        {61, 13, 17, 8, true}, {9, 5, 200, 8, false}, {64, 3, 256, 8, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.entries) + " entries, " + std::to_string(c.bitDepth) + " bits" +
                     (c.interlaced ? ", interlaced" : ""));
        Bytes file = encodePng(paletteImage(c.width, c.height, c.entries, c.bitDepth, c.interlaced));
        DecodeResult rgba = decodeAll(file), indexed = decodeAll(file, {}, true);
        ASSERT_TRUE(rgba.ok) << rgba.message;
        ASSERT_TRUE(indexed.ok) << indexed.message;
        EXPECT_EQ(rgba.indexRows, 0);
        // Proves that the indexed road was really taken for every row; without it, a fallback to
        // RGBA would pass the comparison below.
        EXPECT_EQ(indexed.indexRows, indexed.rows);
        EXPECT_EQ(indexed.pixels, rgba.pixels);
        EXPECT_EQ(indexed.visits, rgba.visits);
        // The palette as the file gives it: entries beyond the transparency opaque.
        EXPECT_EQ(rgba.pixels[0], (std::array<uint8_t, 4>{0, 255, 0, uint8_t(c.entries >= 3 ? 0 : 255)}));
        const uint32_t x = 1 % c.width;  // index 3 % entries
        // With 17 entries this is index 3, inside the 5 given alphas, so alpha is 303 mod 256 =
        // 47. With 4 entries only index 0 has an alpha, so index 3 is opaque.
        const int i = 3 % c.entries;
        EXPECT_EQ(rgba.pixels[x],
                  (std::array<uint8_t, 4>{uint8_t(i * 37), uint8_t(255 - i), uint8_t(i * i),
                                          uint8_t(i < c.entries / 3 ? i * 101 : 255)}));
    }
    // Other images still come as RGBA.
    DecodeResult rgb = decodeAll(encodeWith(PngColours::Rgb, 5, 5), {}, true);
    ASSERT_TRUE(rgb.ok);
    EXPECT_EQ(rgb.indexRows, 0);
}

TEST(PngCodec, AnIndexBeyondThePaletteNamesItsFirstPixelInRowsOfEitherKind) {
    // Wide rows are checked eight indices at a time: the bad one anywhere in
    // a group or in the tail after the last group, one of several, and
    // palettes small and large.
    struct Case {
        // firstX is the smallest bad x, whatever the order of the list; 99 lies outside the 37
        // pixels and marks the case that must decode.
        int entries;
        std::vector<std::pair<uint32_t, uint8_t>> bad;  // x on row 2, index
        uint32_t firstX;
    };
    // A row of 37 is four groups of eight, x 0 to 31, and a tail of five, so x 7 and 8 sit on
    // either side of a group border and 33, 35 and 36 in the tail. Indices equal to the palette
    // size test the exact bound, from 3 up to 129.
    const Case cases[] = {
        {17, {{0, 17}}, 0},   {17, {{7, 255}}, 7},          {17, {{8, 128}}, 8},
        {17, {{36, 20}}, 36}, {17, {{33, 16}}, 99},         {17, {{35, 200}, {12, 17}}, 12},
        {3, {{20, 3}}, 20},   {200, {{13, 200}, {30, 255}}, 13}, {128, {{5, 128}}, 5}, {129, {{31, 129}}, 31},
    };
    for (const Case& c : cases) {
        PngForm form = paletteImage(37, 4, c.entries, 8, false);
        // At 8 bits a row is 37 bytes, one for each pixel, so this is pixel x of row 2.
        for (auto [x, index] : c.bad) form.pixels[2 * 37 + x] = index;
        Bytes file = encodePng(form);
        for (bool indexed : {false, true}) {
            DecodeResult r = decodeAll(file, {}, indexed);
            SCOPED_TRACE(std::to_string(c.entries) + " entries, first bad at " + std::to_string(c.firstX) +
                         (indexed ? ", as indices" : ", as RGBA"));
            if (c.firstX == 99) {  // index 16 of 17 is no fault
                EXPECT_TRUE(r.ok) << r.message;
                continue;
            }
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.fault, PngFault::PaletteIndex);
            uint8_t index = 0;
            // Finds the index that belongs to firstX: in the case listing x 35 before x 12, the
            // message must name 17 and not 200.
            for (auto [x, i] : c.bad)
                if (x == c.firstX) index = i;
            EXPECT_EQ(r.message, "pixel (" + std::to_string(c.firstX) + ", 2) has palette index " +
                                     std::to_string(index) + " beyond the " + std::to_string(c.entries) +
                                     " colours of the palette");
            EXPECT_EQ(r.rows, 2);  // the rows before it came
        }
    }
}

TEST(PngCodec, NumberTextsAreWholeNumbersOnly) {
    Bytes file = encodeWith(PngColours::Rgb, 2, 2);
    MemorySource source(file);
    PngDecoder png(source);
    // The texts are asked for only after begin has succeeded.
    ASSERT_TRUE(png.begin());
    EXPECT_EQ(png.numberText("count"), 42);
    EXPECT_EQ(png.numberText("junk"), std::nullopt);
    EXPECT_EQ(png.numberText("negative"), std::nullopt);
    EXPECT_EQ(png.numberText("absent"), std::nullopt);
}

TEST(PngCodec, InterlacedPassesDeliverEveryPixelOnceWhereItBelongs) {
    // The small sides leave some Adam7 passes empty: an image one pixel wide has nothing in the
    // passes that start at columns 4, 2 and 1. The height is side + 3, so swapped axes would show.
    for (uint32_t side : {1u, 5u, 9u, 30u, 61u}) {
        PngForm form;
        form.width = side;
        form.height = side + 3;
        form.interlaced = true;
        for (uint32_t y = 0; y < form.height; ++y)
            for (uint32_t x = 0; x < form.width; ++x) {
                std::array<uint8_t, 4> c = colourAt(x, y);
                form.pixels.insert(form.pixels.end(), c.begin(), c.end());
            }
        DecodeResult r = decodeAll(encodePng(form));
        ASSERT_TRUE(r.ok) << side << ": " << r.message;
        EXPECT_TRUE(r.header.interlaced);
        for (uint32_t y = 0; y < form.height; ++y)
            for (uint32_t x = 0; x < form.width; ++x) {
                // Exactly one visit catches a pixel that is skipped as well as one delivered by
                // two passes.
                ASSERT_EQ(r.visits[y * side + x], 1) << side << " at " << x << "," << y;
                ASSERT_EQ(r.pixels[y * side + x], colourAt(x, y)) << side << " at " << x << "," << y;
            }
    }
}

// Sets the height in a PNG's header and mends the header's CRC.
void declareHeight(Bytes& file, uint32_t height) {
    // Skips the 8-byte signature. Counted from here, the type is at 4, the width at 8, the height
    // at 12 and the CRC at 21.
    uint8_t* ihdr = file.data() + 8;  // length, "IHDR", 13 bytes, CRC
    for (int i = 0; i < 4; ++i) ihdr[12 + i] = uint8_t(height >> (24 - 8 * i));
    // The CRC covers type and data, 4 + 13 = 17 bytes, but not the length. It must be taken after
    // the new height is written, or the decoder would stop at the header.
    uLong crc = crc32(0, ihdr + 4, 17);
    for (int i = 0; i < 4; ++i) ihdr[21 + i] = uint8_t(crc >> (24 - 8 * i));
}

TEST(PngCodec, LimitsRefuseWideImagesButNotTallOnes) {
    // A small file that declares 16380 x 16380 streams what it holds and then
    // fails: its rows are never all held.
    Bytes tall = encodeWith(PngColours::Indexed, 16380, 3);
    declareHeight(tall, 16380);
    DecodeResult r = decodeAll(tall);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.fault, PngFault::Damaged) << r.message;
    EXPECT_EQ(r.header.height, 16380u);
    // An upper bound only, as the decoder may notice the end of the data before handing out the
    // last row.
    EXPECT_LE(r.rows, 3);

    PngLimits narrow;
    // The limit is inclusive: 16380 pixels fail against 16379 and pass against 16380 below.
    narrow.maxWidth = 16379;
    r = decodeAll(encodeWith(PngColours::Indexed, 16380, 1), narrow);
    EXPECT_EQ(r.fault, PngFault::TooWide);
    EXPECT_EQ(r.message, "image wider than 16379 pixels");
    narrow.maxWidth = 16380;
    EXPECT_TRUE(decodeAll(encodeWith(PngColours::Indexed, 16380, 1), narrow).ok);
    EXPECT_EQ(decodeAll(encodeWith(PngColours::Rgba, MaxPngWidth + 1, 1)).fault, PngFault::TooWide);
}

TEST(PngCodec, AnAncillaryChunkBeyondTheLimitFailsTheImage) {
    // One text on each side of the 1000-byte limit, so the check below expects success for 500 and
    // failure for 5000.
    for (std::size_t size : {500u, 5000u}) {
        PngForm form;
        form.width = form.height = 1;
        form.pixels = {1, 2, 3, 4};
        form.texts = {{"big", std::string(size, 'x')}};
        PngLimits limits;
        limits.maxChunkBytes = 1000;
        DecodeResult r = decodeAll(encodePng(form), limits);
        EXPECT_EQ(r.ok, size < 1000) << size << ": " << r.message;
    }
}

// Hands out the first failAt bytes and then reports a read error. The read that reaches the border
// is cut short, and only the next returns -1: with failAt 30 and 8 bytes already read, a request
// for 100 gives 22. failAt must not exceed the size of the bytes, since read does not check it.
class FailingSource : public ByteSource {
public:
    explicit FailingSource(Bytes bytes, std::size_t failAt) : bytes_(std::move(bytes)), failAt_(failAt) {}
    std::ptrdiff_t read(void* out, std::size_t size) override {
        if (at_ >= failAt_) return -1;
        std::size_t n = std::min(size, failAt_ - at_);
        std::memcpy(out, bytes_.data() + at_, n);
        at_ += n;
        return std::ptrdiff_t(n);
    }

private:
    Bytes bytes_;
    // at_ never passes failAt_, so the subtraction in read cannot wrap.
    std::size_t failAt_, at_ = 0;
};

TEST(PngCodec, FaultsSayWhoseFaultItWas) {
    Bytes good = encodeWith(PngColours::Rgb, 40, 40);
    struct Case {
        const char* name;
        Bytes file;
        PngFault fault;
    };
    Bytes badCrc = good;
    // Byte 20 is the top byte of the height: 8 of signature, 4 of length, 4 of type, 4 of width.
    // The CRC is left as it was, so it no longer matches.
    badCrc[20] ^= 1;  // inside the header chunk
    // The last 12 bytes of a PNG are its empty end chunk, so the file cut before its end still
    // holds all image data and must fail all the same.
    const Case cases[] = {
        {"empty", {}, PngFault::NotPng},
        {"seven bytes of a signature", Bytes(good.begin(), good.begin() + 7), PngFault::NotPng},
        {"not a PNG", Bytes(100, 'x'), PngFault::NotPng},
        {"cut in the image data", Bytes(good.begin(), good.begin() + good.size() / 2), PngFault::Damaged},
        {"cut before its end", Bytes(good.begin(), good.end() - 12), PngFault::Damaged},
        {"damaged header", badCrc, PngFault::Damaged},
    };
    for (const Case& c : cases) {
        DecodeResult r = decodeAll(c.file);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.fault, c.fault) << c.name << ": " << r.message;
    }
    // The read fails before the signature, inside the CRC of the header chunk, and inside the end
    // chunk after all image data.
    for (std::size_t failAt : {std::size_t{0}, std::size_t{30}, good.size() - 5}) {
        FailingSource source(good, failAt);
        PngDecoder png(source);
        PngRow row;
        bool ok = png.begin();
        // nextRow returns false at the end as well as on a fault, so done and finish must be asked
        // afterwards to tell them apart.
        while (ok && png.nextRow(row)) {
        }
        ok = ok && png.done() && png.finish();
        EXPECT_FALSE(ok) << failAt;
        EXPECT_EQ(png.fault(), PngFault::Source) << failAt << ": " << png.message();
    }
}

TEST(PngCodec, ASinkThatFailsEndsTheImage) {
    MemorySink sink;
    sink.failAfter = 100;
    PngEncoder png(sink);
    PngLayout layout;
    layout.width = layout.height = 64;
    ASSERT_TRUE(png.begin(layout));
    // Three bytes a pixel, which relies on the default colours of PngLayout being RGB.
    Bytes row(64 * 3, 7);
    bool ok = true;
    for (int y = 0; ok && y < 64; ++y) ok = png.writeRow(row.data());
    // Compressed data is buffered, and these uniform rows shrink to little, so the failure may
    // show only here and not in a writeRow.
    ok = ok && png.finish();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(png.sinkFailed());
    EXPECT_FALSE(png.writeRow(row.data()));  // and stays ended
}

}  // namespace
}  // namespace vexilo::test
