// make-desktop-icon ICON16.txt DIR: the program's picture as the installed
// icon at every size the desktop asks for, DIR/NxN/apps/vexilo.png:
//   16   drawn for its size (ICON16.txt, text art in the colour slots);
//   32   the 30x30 picture itself, one pixel a pixel;
//   48   the picture at 1.5: three times its size, then each 2x2 block
//        averaged, so every pixel edge is at most one blended pixel;
//   64   the window's own icon (twice the picture, src/shell/window_icon.h);
//   128, 256  four and eight times the picture.
// Clear pixels are transparent; each picture is centred.
#include <png.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "files/icon_format.h"
#include "library/icon_record.h"
#include "shell/window_icon.h"

namespace vexilo {
extern const uint8_t windowIconPicture[IconBytes];
}

namespace {

using Picture = std::vector<uint32_t>;  // size x size, 0xAARRGGBB

uint32_t colourOf(int slot) {
    if (slot < 0 || slot >= 16) return 0;
    const vexilo::SlotColours slots = vexilo::shownSlotColours();
    const auto& c = slots[static_cast<std::size_t>(slot)];
    return 0xFF000000u | uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
}

// The 30x30 picture at a whole scale, centred in size x size.
Picture scaled(int scale, int size) {
    Picture out(static_cast<std::size_t>(size) * size, 0);
    const int margin = (size - vexilo::IconSize * scale) / 2;
    for (int y = 0; y < vexilo::IconSize * scale; ++y)
        for (int x = 0; x < vexilo::IconSize * scale; ++x) {
            const uint8_t v = vexilo::windowIconPicture[(x / scale) * vexilo::IconSize + y / scale];  // by columns
            out[static_cast<std::size_t>(y + margin) * size + x + margin] = colourOf(v);
        }
    return out;
}

// Three times the picture, each 2x2 block averaged (alpha-weighted).
Picture threeHalves(int size) {
    const int big = vexilo::IconSize * 3;
    const Picture triple = scaled(3, big);
    Picture out(static_cast<std::size_t>(size) * size, 0);
    const int margin = (size - big / 2) / 2;
    for (int y = 0; y < big / 2; ++y)
        for (int x = 0; x < big / 2; ++x) {
            uint32_t a = 0, r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const uint32_t p = triple[static_cast<std::size_t>(2 * y + dy) * big + 2 * x + dx];
                    const uint32_t pa = p >> 24;
                    a += pa;
                    r += (p >> 16 & 0xFF) * pa;
                    g += (p >> 8 & 0xFF) * pa;
                    b += (p & 0xFF) * pa;
                }
            if (a == 0) continue;
            out[static_cast<std::size_t>(y + margin) * size + x + margin] =
                (a / 4) << 24 | (r / a) << 16 | (g / a) << 8 | (b / a);
        }
    return out;
}

bool drawn16(const char* path, Picture& out) {
    std::ifstream in(path);
    std::string line;
    out.assign(16 * 16, 0);
    int y = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (y >= 16 || line.size() != 16) return false;
        for (int x = 0; x < 16; ++x) {
            const char c = line[static_cast<std::size_t>(x)];
            const int slot = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (c != '.' && slot < 0) return false;
            out[static_cast<std::size_t>(y) * 16 + x] = colourOf(slot);
        }
        ++y;
    }
    return y == 16;
}

bool writePng(const std::string& path, const Picture& p, int size) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(size);
    image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in memory order on little-endian hosts
    if (png_image_write_to_file(&image, path.c_str(), 0, p.data(), 0, nullptr)) return true;
    std::fprintf(stderr, "make-desktop-icon: %s: %s\n", path.c_str(), image.message);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: make-desktop-icon ICON16.txt DIR\n", stderr);
        return 2;
    }
    Picture small;
    if (!drawn16(argv[1], small)) {
        std::fprintf(stderr, "make-desktop-icon: %s: not 16 lines of 16 slots or dots\n", argv[1]);
        return 1;
    }
    const vexilo::WindowIcon window = vexilo::windowIcon();
    const struct {
        int size;
        Picture picture;
    } icons[] = {
        {16, small},
        {32, scaled(1, 32)},
        {48, threeHalves(48)},
        {64, Picture(window.pixels.begin(), window.pixels.end())},
        {128, scaled(4, 128)},
        {256, scaled(8, 256)},
    };
    for (const auto& icon : icons) {
        const std::string size = std::to_string(icon.size);
        std::string dir = std::string(argv[2]) + "/" + size + "x" + size;
        ::mkdir(argv[2], 0755);
        ::mkdir(dir.c_str(), 0755);
        dir += "/apps";
        ::mkdir(dir.c_str(), 0755);
        if (!writePng(dir + "/vexilo.png", icon.picture, icon.size)) return 1;
    }
    return 0;
}
