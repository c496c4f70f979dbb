// Icons drawn on sheets and cut back out, in memory.
#include "png/icon_sheet.h"

#include "png_test_support.h"

namespace vexilo::test {
namespace {

// Slot s shows as a colour no other slot is near; slot 0 is black, as a
// black background reads back as slot 0.
SlotColours testSlots() {
    SlotColours s{};
    // 5 and 16 share no factor, so i * 5 % 16 takes all sixteen values in mixed order and parts
    // slots that the first two channels leave close. Slot 3 is {51, 204, 255}.
    for (int i = 0; i < 16; ++i) s[i] = {uint8_t(i * 17), uint8_t(255 - i * 17), uint8_t((i * 5 % 16) * 17)};
    s[0] = {0, 0, 0};
    return s;
}

// Icon k: every value 0..16 and a few strays, different for each icon.
Bytes icons(int count) {
    Bytes b(std::size_t(count) * TileBytes);
    // Each byte is 8 or 9 (mod 17) above the same byte of the icon before, so swapped neighbours
    // show up: byte 0 is 0, byte 900 is (6300 + 3 + 29) % 17 = 8.
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = uint8_t((i * 7 + i / 900 * 3 + i / 31) % 17);
    // The stray is 17 in icon 0 and 20 in icon 3; the remainder holds it to 216 at most, so it
    // fits a byte.
    for (int k = 0; k < count; k += 3) b[std::size_t(k) * TileBytes + 5] = uint8_t(17 + k % 200);
    return b;
}

// The loop runs over the bytes and not over layout.count, so callers must pass exactly
// layout.count * TileBytes of them. The checks are EXPECT because ASSERT cannot be used in a
// function that returns a value.
Bytes drawSheet(const Bytes& icons, const SheetLayout& layout) {
    MemorySink sink;
    SheetEncoder sheet(sink, testSlots());
    EXPECT_TRUE(sheet.begin(layout)) << sheet.message();
    for (std::size_t at = 0; at < icons.size(); at += TileBytes) EXPECT_TRUE(sheet.addIcon(Tile(&icons[at], TileBytes)));
    EXPECT_TRUE(sheet.finish()) << sheet.message();
    return sink.bytes;
}

// The tiler's two roads: rows as RGBA, or a palette image's rows as its
// indices, each palette entry matched once.
enum class Rows { Rgba, Indices };

Bytes cutSheet(const Bytes& file, bool forceWhole = false, Rows rows = Rows::Indices) {
    MemorySource source(file);
    PngDecoder png(source);
    png.indexedRows(rows == Rows::Indices);
    EXPECT_TRUE(png.begin()) << png.message();
    std::string error;
    std::optional<SheetGrid> grid =
        sheetGrid(png.header(), png.numberText(SheetScaleKey), png.numberText(SheetIconCountKey), error);
    EXPECT_TRUE(grid) << error;
    if (!grid) return {};
    SlotMatcher matcher(testSlots());
    Bytes out;
    SheetTiler tiler(*grid, forceWhole || png.header().interlaced, matcher, [&](Tile t) {
        out.insert(out.end(), t.begin(), t.end());
        return true;
    });
    if (png.indexed()) tiler.usePalette(png.palette());
    PngRow row;
    while (png.nextRow(row)) EXPECT_TRUE(tiler.row(row));
    EXPECT_TRUE(png.done() && png.finish()) << png.message();
    EXPECT_TRUE(tiler.finish());
    return out;
}

// What a sheet keeps of icons: strays clear, and clear black when it must.
Bytes asDrawn(Bytes b, bool transparent) {
    for (uint8_t& v : b) {
        // Strays must become clear before the next test: on an opaque sheet 200 turns into
        // TileClear and then 0. The other way round it would stay TileClear.
        if (v > TileClear) v = TileClear;
        if (!transparent && v == TileClear) v = 0;
    }
    return b;
}

TEST(IconSheet, IconsComeBackFromEveryLayout) {
    struct Case {
        int count, columns, scale;
        bool transparent;
    };
    const Case cases[] = {
        {1, 1, 1, true},  {25, 21, 1, true}, {25, 5, 1, true},  {25, 25, 1, true}, {7, 3, 2, true},
        {10, 4, 3, true}, {5, 5, 1, false},  {4, 3, 2, false},  {2, 1, 32, true},  {130, 64, 1, true},
    };
    for (const Case& c : cases) {
        Bytes original = icons(c.count);
        SheetLayout layout{c.count, c.columns, c.scale, c.transparent};
        Bytes file = drawSheet(original, layout);
        DecodeResult d = decodeAll(file);
        ASSERT_TRUE(d.ok) << d.message;
        EXPECT_EQ(d.header.width, uint32_t(c.columns * 30 * c.scale));
        EXPECT_EQ(d.header.height, uint32_t((c.count + c.columns - 1) / c.columns * 30 * c.scale));
        Bytes want = asDrawn(original, c.transparent);
        EXPECT_EQ(cutSheet(file), want) << c.count << " icons, " << c.columns << " columns, scale " << c.scale;
        EXPECT_EQ(cutSheet(file, true), want) << "held whole: " << c.count << " icons";
        EXPECT_EQ(cutSheet(file, false, Rows::Rgba), want) << "as RGBA: " << c.count << " icons";
    }
}

// Any palette image, not only a sheet: its entries of all colours and
// alphas matched once give every tile the slots that matching each pixel's
// colour gives, at every scale, plain and interlaced, and stray palette
// entries nowhere used change nothing.
TEST(IconSheet, PaletteImagesCutAsIndicesGiveWhatTheirRgbaGives) {
    struct Case {
        uint32_t across, down;
        int scale;
        bool interlaced;
    };
    const Case cases[] = {{3, 2, 1, false}, {2, 2, 2, false}, {1, 1, 5, false}, {3, 2, 1, true}, {2, 1, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.across) + "x" + std::to_string(c.down) + " tiles, scale " +
                     std::to_string(c.scale) + (c.interlaced ? ", interlaced" : ""));
        PngForm form;
        form.colourType = PNG_COLOR_TYPE_PALETTE;
        form.width = c.across * 30 * uint32_t(c.scale);
        form.height = c.down * 30 * uint32_t(c.scale);
        form.interlaced = c.interlaced;
        for (int i = 0; i < 256; ++i) {
            form.palette.push_back({uint8_t(i * 53 + 7), uint8_t(i * 29), uint8_t(255 - i * 3)});
            form.paletteAlpha.push_back(uint8_t(i * 67));
        }
        for (uint32_t y = 0; y < form.height; ++y)
            for (uint32_t x = 0; x < form.width; ++x) form.pixels.push_back(uint8_t((x * 13 + y * 7 + x * y) % 241));
        form.texts = {{SheetScaleKey, std::to_string(c.scale)}};
        Bytes file = encodePng(form);
        Bytes byRgba = cutSheet(file, false, Rows::Rgba);
        ASSERT_EQ(byRgba.size(), std::size_t{c.across} * c.down * TileBytes);
        EXPECT_EQ(cutSheet(file), byRgba);
        EXPECT_EQ(cutSheet(file, true), byRgba);
        EXPECT_NE(std::count(byRgba.begin(), byRgba.end(), TileClear), 0);
        EXPECT_NE(std::count(byRgba.begin(), byRgba.end(), TileClear), std::ptrdiff_t(byRgba.size()));
    }
}

TEST(IconSheet, PixelsAreTheSlotColoursColumnByColumnAndClearIsTransparent) {
    Bytes icon(TileBytes, TileClear);
    icon[1] = 3;        // column 1, row 2
    icon[30] = 9;       // column 2, row 1
    // Index is column * 30 + row, counted from 0, so 899 is column 29, row 29. At scale 2 it
    // covers pixels 58 and 59 both ways.
    icon[899] = 15;
    icon[450] = 200;    // a stray value: clear
    Bytes file = drawSheet(icon, {1, 1, 2, true});
    DecodeResult d = decodeAll(file);
    ASSERT_TRUE(d.ok);
    auto at = [&](uint32_t x, uint32_t y) { return d.pixels[y * d.header.width + x]; };
    auto shown = [](int slot) {
        Rgb c = testSlots()[slot];
        return std::array<uint8_t, 4>{c.r, c.g, c.b, 255};
    };
    // This pixel and (1, 3) are opposite corners of the 2 x 2 block drawn for icon[1].
    EXPECT_EQ(at(0, 2), shown(3));
    EXPECT_EQ(at(1, 3), shown(3));
    EXPECT_EQ(at(2, 0), shown(9));
    EXPECT_EQ(at(59, 59), shown(15));
    // Only alpha is checked, which leaves the colour under a clear pixel open.
    EXPECT_EQ(at(0, 0)[3], 0);
    EXPECT_EQ(at(30, 0)[3], 0);  // icon[450]: column 16, row 1
}

TEST(IconSheet, InterlacedImagesAreCutLikeThePlainOnes) {
    // A 3 x 2 sheet at scale 2 drawn by hand, the top-left pixel of each block
    // its slot, the others noise that must not count.
    Bytes original = icons(6);
    PngForm form;
    form.width = 180;
    form.height = 120;
    form.interlaced = true;
    SlotColours slots = testSlots();
    for (uint32_t y = 0; y < 120; ++y)
        for (uint32_t x = 0; x < 180; ++x) {
            // A tile is 60 pixels wide and high here. Pixel (64, 62) falls in tile 4, column 2,
            // row 1, which is byte 4 * 900 + 2 * 30 + 1 = 3661.
            uint32_t tile = (y / 60) * 3 + x / 60, col = (x % 60) / 2, row = (y % 60) / 2;
            uint8_t v = original[tile * TileBytes + col * 30 + row];
            // Stays all zero, so transparent, when v is clear or a stray.
            std::array<uint8_t, 4> c{};
            if (x % 2 || y % 2)
                c = {uint8_t(x * 31), uint8_t(y * 17), 99, uint8_t(x * y)};
            else if (v < TileClear)
                c = {slots[v].r, slots[v].g, slots[v].b, 255};
            form.pixels.insert(form.pixels.end(), c.begin(), c.end());
        }
    form.texts = {{SheetScaleKey, "2"}, {SheetIconCountKey, "5"}};
    Bytes cut = cutSheet(encodePng(form));
    Bytes want = asDrawn(original, true);
    want.resize(5 * TileBytes);  // the count leaves out the sixth tile
    EXPECT_EQ(cut, want);
}

TEST(IconSheet, GridFollowsTheTextsOnlyWhereTheyFit) {
    struct Case {
        uint32_t width, height;
        std::optional<int64_t> scale, count;
        int wantScale;
        int64_t wantIcons;  // -1: an error
    };
    // A scale that does not fit falls back to 1: 90 x 60 then holds 3 x 2 = 6 icons. A count of 0
    // does fit and gives no icons.
    const Case cases[] = {
        {60, 30, std::nullopt, std::nullopt, 1, 2},
        {120, 60, 2, std::nullopt, 2, 2},
        {120, 60, 2, 1, 2, 1},
        {120, 60, 2, 9, 2, 2},      // a count beyond the tiles is no count
        {90, 60, 2, std::nullopt, 1, 6},  // 90 is no multiple of 60
        {60, 30, 0, std::nullopt, 1, 2},
        {1920, 960, 33, std::nullopt, 1, 64 * 32},  // beyond the largest scale
        {60, 30, std::nullopt, 0, 1, 0},
        {31, 30, std::nullopt, std::nullopt, 1, -1},
        {30, 45, std::nullopt, std::nullopt, 1, -1},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<SheetGrid> g = sheetGrid({c.width, c.height, false}, c.scale, c.count, error);
        if (c.wantIcons < 0) {
            EXPECT_FALSE(g) << c.width << "x" << c.height;
            EXPECT_EQ(error, "size " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                                 " is not a multiple of 30x30");
            continue;
        }
        ASSERT_TRUE(g) << error;
        EXPECT_EQ(g->scale, c.wantScale) << c.width << "x" << c.height;
        EXPECT_EQ(g->icons, c.wantIcons) << c.width << "x" << c.height;
    }
}

TEST(IconSheet, LayoutsBeyondTheLimitsAreRefused) {
    MemorySink sink;
    // The first layout is one column too wide, the second one row too high, the third one step
    // over the scale, and the last has no icons.
    const SheetLayout layouts[] = {
        {int64_t(MaxSheetWidth / 30) + 1, int(MaxSheetWidth / 30) + 1, 1, true},
        {int64_t(MaxSheetHeight / 30) + 1, 1, 1, true},
        {1, 1, MaxSheetScale + 1, true},
        {0, 1, 1, true},
    };
    for (const SheetLayout& l : layouts) {
        SheetEncoder sheet(sink, testSlots());
        EXPECT_FALSE(sheet.begin(l)) << l.count << " " << l.columns << " " << l.scale;
    }
    // The sink is shared by all the encoders, so this shows that no refused begin wrote a byte.
    EXPECT_TRUE(sink.bytes.empty());
}

}  // namespace
}  // namespace vexilo::test
