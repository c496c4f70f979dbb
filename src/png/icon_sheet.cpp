/*
 * Lays icons out as tiles in an indexed PNG, and cuts the rows of a PNG back into icons. For
 * drawing, SheetEncoder gathers one row of tiles, writes its pixel rows when the last column is
 * filled, and starts the next; begin comes first and finish writes a part-filled row. For cutting,
 * sheetGrid settles scale, tile grid and icon count, and SheetTiler samples each image row into
 * store_ and hands out icons through emit. Both directions keep a tile column by column, so pixel
 * (x, y) is byte x * 30 + y.
 */
#include "png/icon_sheet.h"

#include <algorithm>

namespace vexilo {

// The first cast makes the whole product 64-bit, so that begin can compare an oversized layout
// with the limits before it narrows the result to 32 bits.
uint64_t sheetWidth(const SheetLayout& l) { return uint64_t(l.columns) * TileSide * l.scale; }

uint64_t sheetHeight(const SheetLayout& l) {
    // Rounds up, so a part-filled row counts: 22 icons in 21 columns make 2 rows, 60 pixels high
    // at scale 1.
    uint64_t rows = l.columns > 0 ? (uint64_t(l.count) + l.columns - 1) / l.columns : 0;
    return rows * TileSide * l.scale;
}

PngCompression sheetCompression() {
    PngCompression z;
    z.level = 4;
    z.strategy = 0;
    z.filters = PNG_FILTER_NONE;
    return z;
}

// ---- drawing ----------------------------------------------------------------

SheetEncoder::SheetEncoder(ByteSink& sink, const SlotColours& slots) : encoder_(sink), slots_(slots) {}

bool SheetEncoder::begin(const SheetLayout& layout) {
    layout_ = layout;
    PngLayout png;
    if (layout.count >= 1 && layout.columns >= 1 && layout.scale >= 1 && layout.scale <= MaxSheetScale &&
        sheetWidth(layout) <= MaxSheetWidth && sheetHeight(layout) <= MaxSheetHeight) {
        png.width = static_cast<uint32_t>(sheetWidth(layout));
        png.height = static_cast<uint32_t>(sheetHeight(layout));
    }  // otherwise a zero size, which the encoder refuses
    png.colours = PngColours::Indexed;
    // Index = pixel value: the 16 slots, then clear.
    png.palette.assign(slots_.begin(), slots_.end());
    png.palette.push_back({0, 0, 0});
    if (layout.transparent) {
        png.paletteAlpha.assign(17, 255);
        png.paletteAlpha[16] = 0;
    }
    // The two numbers sheetGrid takes back when the sheet is cut again.
    png.texts = {{SheetIconCountKey, std::to_string(layout.count)}, {SheetScaleKey, std::to_string(layout.scale)}};
    png.compression = sheetCompression();
    png.maxHeight = MaxSheetHeight;
    if (!encoder_.begin(png)) return false;
    tiles_.assign(std::size_t(layout.columns) * TileBytes, TileClear);
    row_.resize(png.width);
    return true;
}

// Needs a begin that returned true, which sizes tiles_. The icon is copied, so the caller may
// reuse its bytes at once.
bool SheetEncoder::addIcon(Tile icon) {
    std::copy(icon.begin(), icon.end(), tiles_.begin() + std::ptrdiff_t(filled_ * TileBytes));
    ++added_;
    if (++filled_ < std::size_t(layout_.columns)) return true;
    return writeTileRow();
}

// The image height was fixed in begin from layout.count, so the icons added must come to that same
// number of tile rows.
bool SheetEncoder::finish() {
    if (filled_ > 0 && !writeTileRow()) return false;
    return encoder_.finish();
}

bool SheetEncoder::writeTileRow() {
    // Clears the cells after the last icon, which still hold icons of the row of tiles before.
    // With a full row the range is empty.
    std::fill(tiles_.begin() + std::ptrdiff_t(filled_ * TileBytes), tiles_.end(), TileClear);
    int scale = layout_.scale;
    for (int y = 0; y < TileSide; ++y) {
        uint8_t* p = row_.data();
        for (std::size_t c = 0; c < std::size_t(layout_.columns); ++c) {
            const uint8_t* icon = &tiles_[c * TileBytes];
            for (int x = 0; x < TileSide; ++x) {
                uint8_t v = std::min(icon[x * TileSide + y], TileClear);  // stray values are clear
                for (int k = 0; k < scale; ++k) *p++ = v;
            }
        }
        // Repeating the finished row gives each pixel its height; the loop over k above gave it
        // its width.
        for (int k = 0; k < scale; ++k)
            if (!encoder_.writeRow(row_.data())) return false;
    }
    filled_ = 0;
    return true;
}

// ---- cutting ----------------------------------------------------------------

std::optional<SheetGrid> sheetGrid(const PngHeader& header, std::optional<int64_t> scaleText,
                                   std::optional<int64_t> countText, std::string& error) {
    if (header.width % TileSide != 0 || header.height % TileSide != 0 || header.width == 0 || header.height == 0) {
        error = "size " + std::to_string(header.width) + "x" + std::to_string(header.height) +
                " is not a multiple of 30x30";
        return std::nullopt;
    }
    SheetGrid g;
    g.width = header.width;
    g.height = header.height;
    // A scale that does not divide both sides is dropped and 1 stays: 60x90 with scale 2 needs
    // multiples of 60, so it is cut as 2 by 3 tiles of 30.
    if (scaleText && *scaleText >= 1 && *scaleText <= MaxSheetScale) {
        uint32_t side = uint32_t(TileSide) * uint32_t(*scaleText);
        if (g.width % side == 0 && g.height % side == 0) g.scale = static_cast<int>(*scaleText);
    }
    uint32_t side = uint32_t(TileSide) * uint32_t(g.scale);
    g.across = g.width / side;
    g.down = g.height / side;
    g.icons = int64_t{g.across} * g.down;
    // The count can only lower the number: 21 by 2 tiles with a count of 22 give 22 icons, and a
    // count of 50 leaves 42.
    if (countText && *countText < g.icons) g.icons = *countText;
    return g;
}

SheetTiler::SheetTiler(const SheetGrid& grid, bool wholeImage, SlotMatcher& matcher, IconOut out)
    : grid_(grid), whole_(wholeImage), matcher_(matcher), out_(std::move(out)) {
    entrySlot_.fill(TileClear);
    // Counted from the icons, not from grid.down, so rows of tiles without an icon take no memory;
    // row must skip them for that reason.
    uint64_t rowsNeeded = grid.across ? (uint64_t(grid.icons) + grid.across - 1) / grid.across : 0;
    uint64_t rowsKept = whole_ ? rowsNeeded : std::min<uint64_t>(rowsNeeded, 1);
    store_.assign(rowsKept * grid.across * TileBytes, TileClear);
}

namespace {

uint8_t slotOf(const uint8_t* rgba, SlotMatcher& matcher) {
    return rgba[3] < 128 ? TileClear : matcher.slot({rgba[0], rgba[1], rgba[2]});
}

// A whole row of the image, the samples every `scale` pixels: sample row j of
// every tile, found by stepping through the row instead of dividing.
template <std::size_t PixelBytes, typename SlotOf>
void cutWholeRow(uint8_t* tiles, const uint8_t* in, uint32_t across, uint32_t scale, SlotOf slotOf) {
    // tiles comes in already moved on by j, so tiles[x * 30] is row j of column x; in runs on
    // across tile borders without a reset.
    const std::size_t step = std::size_t{scale} * PixelBytes;
    for (uint32_t c = 0; c < across; ++c, tiles += TileBytes)
        for (std::size_t x = 0; x < TileSide; ++x, in += step) tiles[x * TileSide] = slotOf(in);
}

}  // namespace

// Must come before the first row of indices: until then every index maps to clear.
void SheetTiler::usePalette(std::span<const PngPaletteEntry> palette) {
    entrySlot_.fill(TileClear);
    for (std::size_t i = 0; i < palette.size() && i < entrySlot_.size(); ++i)
        entrySlot_[i] = slotOf(palette[i].data(), matcher_);
}

bool SheetTiler::row(const PngRow& row) {
    uint32_t scale = uint32_t(grid_.scale);
    uint32_t sampleY = row.y / scale;
    // At scale 2, image row 64 is sample row 32, which is row 2 of tile row 1.
    uint32_t tileRow = sampleY / TileSide, j = sampleY % TileSide;
    if (int64_t{tileRow} * grid_.across >= grid_.icons) return true;  // past the last icon
    // At a scale above 1 the last image row of a tile row is not a sampled one (row 59 at scale
    // 2), so the skip below has to emit as well.
    bool tileRowEnds = !whole_ && (row.y + 1) % (uint32_t(TileSide) * scale) == 0;
    if (row.y % scale != 0) return tileRowEnds ? emit(tileRow, 1) : true;
    uint8_t* base = store_.data() + (whole_ ? std::size_t{tileRow} * grid_.across * TileBytes : 0);
    // The last pass of an interlaced image has this shape too and takes the fast path.
    if (row.xStart == 0 && row.xStep == 1) {
        if (row.indices)
            cutWholeRow<1>(base + j, row.indices, grid_.across, scale, [&](const uint8_t* p) { return entrySlot_[*p]; });
        else
            cutWholeRow<4>(base + j, row.rgba, grid_.across, scale, [&](const uint8_t* p) { return slotOf(p, matcher_); });
        return tileRowEnds ? emit(tileRow, 1) : true;
    }
    // A pass of an interlaced image: every xStep-th pixel from xStart.
    uint32_t samples = grid_.across * TileSide;
    // X counts samples over all tiles and x is its image column. With xStart 4, xStep 8 and scale
    // 1, X = 12 is pixel k = 1 of the row; columns outside this pass are left to the others.
    for (uint32_t X = 0; X < samples; ++X) {
        uint32_t x = X * scale;
        if (x < row.xStart) continue;
        uint32_t d = x - row.xStart;
        if (d % row.xStep != 0) continue;
        uint32_t k = d / row.xStep;
        if (k >= row.count) break;
        base[std::size_t{X / TileSide} * TileBytes + (X % TileSide) * TileSide + j] =
            row.indices ? entrySlot_[row.indices[k]] : slotOf(row.rgba + std::size_t{k} * 4, matcher_);
    }
    return tileRowEnds ? emit(tileRow, 1) : true;
}

// Without the whole image in store_, each row of tiles went out with its last image row and
// nothing is left.
bool SheetTiler::finish() {
    if (!whole_) return true;
    return emit(0, grid_.down);
}

bool SheetTiler::emit(uint32_t firstTileRow, uint32_t tileRows) {
    int64_t first = int64_t{firstTileRow} * grid_.across;
    int64_t end = std::min<int64_t>(grid_.icons, first + int64_t{tileRows} * grid_.across);
    // Ends at the icon count, which leaves out the empty cells of the last row; starting no lower
    // than emitted_ keeps an icon from going out twice.
    for (int64_t t = std::max(first, emitted_); t < end; ++t) {
        int64_t slot = whole_ ? t : t - first;
        // The tile is a view into store_, which later rows may overwrite, so out_ has to copy what
        // it wants to keep.
        if (!out_(Tile(store_.data() + std::size_t(slot) * TileBytes, TileBytes))) return false;
        ++emitted_;
    }
    return true;
}

}  // namespace vexilo
