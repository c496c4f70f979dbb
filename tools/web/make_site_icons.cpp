// The web page's icons: the program's own picture (the star of the demo
// workspace, as the window shows it) in the colours the program shows, clear
// pixels transparent, centred with a clear border of one picture pixel:
// favicon.png at 32 pixels, icon-192.png and icon-512.png for the manifest.
// Built for node with the page (cmake/VexiloWeb.cmake) and run by the build.
//   make_site_icons OUTPUT_DIR
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/icon_format.h"
#include "library/icon_record.h"

namespace vexilo {
extern const uint8_t windowIconPicture[IconBytes];
}

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t crc32(const uint8_t* p, std::size_t n, uint32_t c = 0xFFFFFFFFu) {
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c;
}

void put32(Bytes& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void chunk(Bytes& out, const char* type, const Bytes& body) {
    put32(out, static_cast<uint32_t>(body.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put32(out, crc32(typed.data(), typed.size()) ^ 0xFFFFFFFFu);
}

// An RGBA PNG, its image data in stored (uncompressed) deflate blocks: the
// files are small, and no compressor is needed to make them.
Bytes png(const std::vector<uint32_t>& rgba, int size) {
    Bytes raw;
    for (int y = 0; y < size; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < size; ++x)
            for (int s = 24; s >= 0; s -= 8) raw.push_back(static_cast<uint8_t>(rgba[y * size + x] >> s));
    }
    Bytes z{0x78, 0x01};
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    for (std::size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        z.push_back(at + n >= raw.size() ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
        if (at + n >= raw.size()) break;
    }
    put32(z, b << 16 | a);
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    put32(header, static_cast<uint32_t>(size));
    put32(header, static_cast<uint32_t>(size));
    header.insert(header.end(), {8, 6, 0, 0, 0});
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

// The 30x30 picture on 32x32 picture pixels, each a block of size / 32.
std::vector<uint32_t> picture(int size) {
    const vexilo::SlotColours colours = vexilo::shownSlotColours();
    std::vector<uint32_t> rgba(static_cast<std::size_t>(size * size), 0);
    const int block = size / 32, margin = (size - 32 * block) / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int px = (x - margin) / block - 1, py = (y - margin) / block - 1;
            if (x < margin || y < margin || px < 0 || py < 0 || px >= vexilo::IconSize || py >= vexilo::IconSize) continue;
            uint8_t v = vexilo::windowIconPicture[px * vexilo::IconSize + py];  // column by column
            if (v >= vexilo::ClearPixel) continue;
            const vexilo::Rgb& c = colours[v];
            rgba[static_cast<std::size_t>(y * size + x)] = uint32_t{c.r} << 24 | uint32_t{c.g} << 16 | uint32_t{c.b} << 8 | 0xFF;
        }
    return rgba;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_site_icons OUTPUT_DIR\n");
        return 2;
    }
    const struct {
        const char* name;
        int size;
    } icons[] = {{"favicon.png", 32}, {"icon-192.png", 192}, {"icon-512.png", 512}};
    for (const auto& icon : icons) {
        const std::string path = std::string(argv[1]) + "/" + icon.name;
        const Bytes bytes = png(picture(icon.size), icon.size);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}
