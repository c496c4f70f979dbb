/*
 * Builds a Windows icon file in memory from one icon. Each side in WindowsIconSides gets its own
 * picture, stored as a bitmap up to LargestBitmapSide and as a PNG above it. The pictures are
 * encoded first because the directory in front of them states their sizes and offsets.
 */
#include "ico/win_icon.h"

#include "png/png_encoder.h"

namespace vexilo {

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, as the format requires on any machine: 0x0102 is stored as 02 01.
void put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

// A clear pixel has zero colour as well as zero alpha. The test also keeps the index within the 16
// colours.
std::array<uint8_t, 4> rgbaOf(uint8_t value, const SlotColours& colours) {
    if (value >= ClearPixel) return {0, 0, 0, 0};
    const Rgb& c = colours[value];
    return {c.r, c.g, c.b, 255};
}

// BITMAPINFOHEADER, the colour rows and the mask rows, both bottom-up; the
// height counts both halves, as an icon's bitmap must.
Bytes bitmapEntry(const std::vector<uint8_t>& picture, int side, const SlotColours& colours) {
    // Mask rows are one bit a pixel, padded to 4 bytes: side 16 gives 4 bytes, side 64 gives 8.
    const uint32_t n = uint32_t(side), maskRow = (n + 31) / 32 * 4;
    Bytes b;
    put32(b, 40);
    put32(b, n);
    put32(b, 2 * n);
    put16(b, 1);   // planes
    put16(b, 32);  // bits per pixel
    put32(b, 0);   // BI_RGB
    // Colour and mask bytes together: 1024 + 64 = 1088 for side 16.
    put32(b, n * n * 4 + maskRow * n);
    for (int i = 0; i < 4; ++i) put32(b, 0);  // resolution, colours used and important
    // y is unsigned, so it is tested before the decrement: the body sees n - 1 down to 0.
    for (uint32_t y = n; y-- > 0;)
        for (uint32_t x = 0; x < n; ++x) {
            std::array<uint8_t, 4> c = rgbaOf(picture[y * n + x], colours);
            // Bitmap pixels are stored blue, green, red, alpha.
            b.insert(b.end(), {c[2], c[1], c[0], c[3]});
        }
    for (uint32_t y = n; y-- > 0;) {
        // A set bit marks a clear pixel, the leftmost in the highest bit: x = 10 sets 0x20 in byte
        // 1.
        Bytes row(maskRow, 0);
        for (uint32_t x = 0; x < n; ++x)
            if (picture[y * n + x] >= ClearPixel) row[x / 8] |= uint8_t(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// Collects the encoder's output in memory, so that its size is known for the directory.
class BytesSink : public ByteSink {
public:
    bool write(const void* data, std::size_t size) override {
        auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
        return true;
    }
    Bytes bytes;
};

Bytes pngEntry(const std::vector<uint8_t>& picture, int side, const SlotColours& colours) {
    BytesSink sink;
    PngEncoder png(sink);
    PngLayout layout;
    layout.width = layout.height = uint32_t(side);
    layout.colours = PngColours::Rgba;
    layout.compression.level = 9;
    layout.compression.filters = PNG_ALL_FILTERS;
    // The first failure stops the rows, and `ok` carries it to the single check after the loop.
    bool ok = png.begin(layout);
    Bytes row(std::size_t(side) * 4);
    for (int y = 0; ok && y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            std::array<uint8_t, 4> c = rgbaOf(picture[std::size_t(y) * std::size_t(side) + std::size_t(x)], colours);
            std::copy(c.begin(), c.end(), row.begin() + std::ptrdiff_t(x) * 4);
        }
        ok = png.writeRow(row.data());
    }
    // Into memory, of a fixed small size: nothing here can fail but memory.
    if (!ok || !png.finish()) throw std::bad_alloc();
    // A member is not moved implicitly on return; without std::move the bytes would be copied.
    return std::move(sink.bytes);
}

}  // namespace

std::vector<uint8_t> windowsIconFile(IconPixels icon, const SlotColours& colours) {
    std::vector<Bytes> entries;
    for (int side : WindowsIconSides) {
        std::vector<uint8_t> picture = framedPicture(icon, side);
        entries.push_back(side <= LargestBitmapSide ? bitmapEntry(picture, side, colours)
                                                    : pngEntry(picture, side, colours));
    }
    Bytes file;
    put16(file, 0);  // reserved
    put16(file, 1);  // an icon, not a cursor
    put16(file, uint32_t(entries.size()));
    // Pictures start after the 6-byte header and 16 bytes per entry: with five entries the first
    // is at 86.
    uint32_t offset = uint32_t(6 + 16 * entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Entries were pushed in the order of WindowsIconSides, so one index serves both.
        const int side = WindowsIconSides[i];
        file.push_back(uint8_t(side == 256 ? 0 : side));  // 0 stands for 256
        file.push_back(uint8_t(side == 256 ? 0 : side));
        file.push_back(0);  // no colour table
        file.push_back(0);
        put16(file, 1);   // planes
        put16(file, 32);  // bits per pixel
        put32(file, uint32_t(entries[i].size()));
        put32(file, offset);
        offset += uint32_t(entries[i].size());
    }
    // Appended in the order in which the offsets were added up; another order would make the
    // directory point at the wrong pictures.
    for (const Bytes& e : entries) file.insert(file.end(), e.begin(), e.end());
    return file;
}

}  // namespace vexilo
