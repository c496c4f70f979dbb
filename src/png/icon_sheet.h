// Icon sheets: icons drawn side by side in a PNG, and PNG images cut back
// into icons. An icon here is 30x30 bytes stored column by column, each a
// colour slot 0..15 or 16 for a clear pixel; the layers above check that
// this is their icon picture.
//
// A sheet records its number of icons and its scale in two text chunks, so
// that the empty cells of its last row are not read back as blank icons and
// a scaled sheet reads back as the same icons.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "png/colour_match.h"
#include "png/png_decoder.h"
#include "png/png_encoder.h"

namespace vexilo {

inline constexpr int TileSide = 30;
inline constexpr std::size_t TileBytes = TileSide * TileSide;
inline constexpr uint8_t TileClear = 16;
inline constexpr int MaxSheetScale = 32;
inline constexpr const char* SheetIconCountKey = "Vexilo icons";
inline constexpr const char* SheetScaleKey = "Vexilo scale";
// The widest sheet is the widest image that can be read back; the highest is
// what other programs read by default.
inline constexpr uint32_t MaxSheetWidth = MaxPngWidth;
inline constexpr uint32_t MaxSheetHeight = 1000000;

using Tile = std::span<const uint8_t, TileBytes>;

struct SheetLayout {
    int64_t count = 0;     // icons, at least 1
    int columns = 21;      // at most count
    int scale = 1;         // each pixel a scale x scale block
    bool transparent = true;  // clear pixels transparent, else black
};

uint64_t sheetWidth(const SheetLayout& layout);
uint64_t sheetHeight(const SheetLayout& layout);

// Measured on the demo icons and on random ones: an indexed image, unfiltered,
// at zlib level 4 is smaller than RGBA at any setting and several times faster.
PngCompression sheetCompression();

// Draws icons in the given order, a row of tiles at a time.
class SheetEncoder {
public:
    SheetEncoder(ByteSink& sink, const SlotColours& slots);
    // False when the layout does not fit a PNG; message() says why.
    bool begin(const SheetLayout& layout);
    bool addIcon(Tile icon);
    // Fills the last row of tiles and ends the image.
    bool finish();

    const std::string& message() const { return encoder_.message(); }
    bool sinkFailed() const { return encoder_.sinkFailed(); }

private:
    bool writeTileRow();

    PngEncoder encoder_;
    SlotColours slots_;
    SheetLayout layout_;
    std::vector<uint8_t> tiles_;  // one row of tiles, as icon bytes
    std::vector<uint8_t> row_;
    int64_t added_ = 0;
    std::size_t filled_ = 0;      // tiles in tiles_
};

// How an image is cut: its tiles row by row, and how many of them are icons.
struct SheetGrid {
    uint32_t width = 0, height = 0;
    int scale = 1;
    uint32_t across = 0, down = 0;  // tiles
    int64_t icons = 0;
};

// The grid of an image, or an error text when its size is no multiple of
// 30x30. The scale and icon count come from the image's text chunks, and are
// taken only where they fit the image.
std::optional<SheetGrid> sheetGrid(const PngHeader& header, std::optional<int64_t> scaleText,
                                   std::optional<int64_t> countText, std::string& error);

// Takes an image's rows and hands out its icons in order: of each tile the
// top-left pixel of every scale x scale block, to the nearest slot, alpha
// below 128 clear. It keeps one row of tiles; of an interlaced image, whose
// passes each cover the whole height, all of them.
class SheetTiler {
public:
    using IconOut = std::function<bool(Tile)>;
    SheetTiler(const SheetGrid& grid, bool wholeImage, SlotMatcher& matcher, IconOut out);
    // For rows that come as palette indices: matches each entry once.
    void usePalette(std::span<const PngPaletteEntry> palette);
    // False when out refused an icon.
    bool row(const PngRow& row);
    bool finish();

    // The memory a whole-image tiler takes for a grid.
    static uint64_t wholeImageBytes(const SheetGrid& grid) { return uint64_t{grid.across} * grid.down * TileBytes; }

private:
    bool emit(uint32_t firstTileRow, uint32_t tileRows);

    SheetGrid grid_;
    bool whole_;
    SlotMatcher& matcher_;
    std::array<uint8_t, 256> entrySlot_;  // of a palette's entries; clear beyond it
    IconOut out_;
    std::vector<uint8_t> store_;
    int64_t emitted_ = 0;
};

}  // namespace vexilo
