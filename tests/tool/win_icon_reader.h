// A small reader of Windows icon files for the tests, written from the
// format alone: the ICONDIR, its entries, and each entry's pixels as RGBA
// (a 32-bit bitmap with its AND mask, or a PNG through libpng).
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vexilo::test {

// One image of the icon. The directory's numbers and the bitmap header's are kept apart, so a test
// can compare them; for a PNG entry the bitmap fields stay 0.
struct WinIconEntry {
    // As the directory gives them.
    int width = 0, height = 0, colourCount = 0, reserved = 0, planes = 0, bitCount = 0;
    uint32_t bytes = 0, offset = 0;
    bool isPng = false;
    // A bitmap's header.
    int32_t bmpWidth = 0, bmpHeight = 0;
    int bmpPlanes = 0, bmpBitCount = 0;
    uint32_t bmpCompression = 0, bmpHeaderSize = 0;
    // Row by row from the top, as any reader shows them.
    std::vector<std::array<uint8_t, 4>> rgba;
    // Same indexing as rgba, y * width + x; empty for a PNG entry.
    std::vector<bool> maskSet;  // a bitmap's AND mask: set is transparent
};

struct WinIcon {
    // -1 cannot come from a 16-bit field, so it shows that the header was never read.
    int reserved = -1, type = -1;
    std::vector<WinIconEntry> entries;
    // Entries read before the failing one stay in the list, so check this first.
    std::string error;  // empty when the file read
};

// Little-endian, with no bounds check: the caller must know that at + 1 lies inside b.
inline uint32_t le16(const std::vector<uint8_t>& b, std::size_t at) { return b[at] | b[at + 1] << 8; }
inline uint32_t le32(const std::vector<uint8_t>& b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

// Returns an empty vector on failure. Width and height are set once the PNG header is read, so
// they may be filled even when the pixels then fail.
inline std::vector<std::array<uint8_t, 4>> decodePngBytes(const uint8_t* data, std::size_t size, int& width,
                                                         int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<std::array<uint8_t, 4>> out;
    if (!png_image_begin_read_from_memory(&image, data, size)) return out;
    image.format = PNG_FORMAT_RGBA;
    width = int(image.width);
    height = int(image.height);
    out.resize(std::size_t(image.width) * image.height);
    // A row stride of 0 lets libpng use tightly packed rows, which matches the size given to out.
    if (!png_image_finish_read(&image, nullptr, out.data(), 0, nullptr)) out.clear();
    png_image_free(&image);
    return out;
}

// Stops at the first fault and names it in error. The reserved and type words are stored without
// being checked, which leaves them to the caller.
inline WinIcon readWinIcon(const std::vector<uint8_t>& b) {
    WinIcon icon;
    if (b.size() < 6) {
        icon.error = "shorter than its header";
        return icon;
    }
    icon.reserved = int(le16(b, 0));
    icon.type = int(le16(b, 2));
    const std::size_t count = le16(b, 4);
    // Two entries, for example, need 6 + 32 = 38 bytes; past this check every directory read below
    // is in bounds.
    if (b.size() < 6 + 16 * count) {
        icon.error = "shorter than its directory";
        return icon;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t d = 6 + 16 * i;
        WinIconEntry e;
        // The size is one byte, so 256 is stored as 0.
        e.width = b[d] ? b[d] : 256;
        e.height = b[d + 1] ? b[d + 1] : 256;
        e.colourCount = b[d + 2];
        e.reserved = b[d + 3];
        e.planes = int(le16(b, d + 4));
        e.bitCount = int(le16(b, d + 6));
        e.bytes = le32(b, d + 8);
        e.offset = le32(b, d + 12);
        // Added in 64 bits, since offset 0xFFFFFFF0 plus 0x20 bytes would wrap to 0x10 in 32 bits
        // and pass.
        if (uint64_t{e.offset} + e.bytes > b.size()) {
            icon.error = "entry " + std::to_string(i) + " lies beyond the file";
            return icon;
        }
        const uint8_t* p = b.data() + e.offset;
        static const uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        // The length test comes first so that the comparison never reads past a short entry.
        e.isPng = e.bytes >= 8 && std::equal(PngSignature, PngSignature + 8, p);
        if (e.isPng) {
            int w = 0, h = 0;
            e.rgba = decodePngBytes(p, e.bytes, w, h);
            if (e.rgba.empty() || w != e.width || h != e.height) {
                icon.error = "entry " + std::to_string(i) + ": its PNG does not decode to its size";
                return icon;
            }
        } else {
            std::vector<uint8_t> bmp(p, p + e.bytes);
            if (bmp.size() < 40) {
                icon.error = "entry " + std::to_string(i) + ": no bitmap header";
                return icon;
            }
            e.bmpHeaderSize = le32(bmp, 0);
            e.bmpWidth = int32_t(le32(bmp, 4));
            // An icon's bitmap height normally counts colour and mask rows together, 64 for a
            // 32-pixel image, so the sizes below use the directory's height instead.
            e.bmpHeight = int32_t(le32(bmp, 8));
            e.bmpPlanes = int(le16(bmp, 12));
            e.bmpBitCount = int(le16(bmp, 14));
            e.bmpCompression = le32(bmp, 16);
            // Mask rows are one bit a pixel, padded to 4 bytes: a width of 48 needs 6 bytes and
            // takes 8.
            const std::size_t w = std::size_t(e.width), h = std::size_t(e.height), maskRow = (w + 31) / 32 * 4;
            // The size must match exactly: 16 by 16 with a 40-byte header is 40 + 1024 + 64 =
            // 1128.
            if (e.bmpBitCount != 32 || bmp.size() != e.bmpHeaderSize + w * h * 4 + maskRow * h) {
                icon.error = "entry " + std::to_string(i) + ": not a 32-bit bitmap with its mask";
                return icon;
            }
            e.rgba.resize(w * h);
            e.maskSet.resize(w * h);
            const std::size_t colours = e.bmpHeaderSize, mask = colours + w * h * 4;
            for (std::size_t y = 0; y < h; ++y)  // rows bottom-up
                for (std::size_t x = 0; x < w; ++x) {
                    const uint8_t* c = &bmp[colours + ((h - 1 - y) * w + x) * 4];
                    // Stored as blue, green, red, alpha.
                    e.rgba[y * w + x] = {c[2], c[1], c[0], c[3]};
                    // The leftmost pixel is the high bit: x = 10 tests 0x20 in the row's second
                    // byte.
                    e.maskSet[y * w + x] = bmp[mask + (h - 1 - y) * maskRow + x / 8] & (0x80 >> (x % 8));
                }
        }
        icon.entries.push_back(std::move(e));
    }
    return icon;
}

}  // namespace vexilo::test
