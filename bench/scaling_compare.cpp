// scaling-compare SCREEN.png OUTDIR [WxH...]: the screen scaled to windows
// of each size by four methods, side by side: plain bilinear, nearest
// neighbour, an integer upscale then SDL's bilinear downscale, and the
// window's own sharp scaler. Prints, per size and method, the share of
// drawn pixels that are exact screen colours and of blends two pixels wide,
// and writes each picture (OUTDIR/W x H-METHOD.png) and a strip of the same
// corners of all four (the grid's first icons and the
// menu bar's first buttons), enlarged 4 times (OUTDIR/W x H-side-by-side.png).
#include <SDL.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "host/sharp_scale.h"
#include "host/window_layout.h"
#include "support/picture_measures.h"

namespace {

using namespace vexilo;

struct Picture {
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

bool readPng(const char* path, Picture& p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    image.format = PNG_FORMAT_BGRA;
    p.w = static_cast<int>(image.width);
    p.h = static_cast<int>(image.height);
    p.pixels.resize(static_cast<std::size_t>(p.w) * p.h);
    bool ok = png_image_finish_read(&image, nullptr, p.pixels.data(), 0, nullptr) != 0;
    for (uint32_t& v : p.pixels) v &= 0xFFFFFFu;
    return ok;
}

bool writePng(const std::string& path, const Picture& p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(p.w);
    image.height = static_cast<png_uint_32>(p.h);
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint32_t> opaque(p.pixels);
    for (uint32_t& v : opaque) v |= 0xFF000000u;
    return png_image_write_to_file(&image, path.c_str(), 0, opaque.data(), 0, nullptr) != 0;
}

SDL_Surface* surfaceOf(Picture& p) {
    return SDL_CreateRGBSurfaceWithFormatFrom(p.pixels.data(), p.w, p.h, 32, p.w * 4, SDL_PIXELFORMAT_XRGB8888);
}

Picture sdlStretch(Picture& source, int w, int h, bool linear) {
    Picture out{w, h, std::vector<uint32_t>(static_cast<std::size_t>(w) * h)};
    SDL_Surface* from = surfaceOf(source);
    SDL_Surface* to = surfaceOf(out);
    if (linear)
        SDL_SoftStretchLinear(from, nullptr, to, nullptr);
    else
        SDL_SoftStretch(from, nullptr, to, nullptr);
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    return out;
}

Picture sharp(Picture& screen, const WindowLayout& l) {
    Picture out{l.width, l.height, std::vector<uint32_t>(static_cast<std::size_t>(l.width) * l.height)};
    SharpScaler scaler;
    WindowLayout at = l;
    at.x = at.y = 0;
    scaler.setLayout(at);
    scaler.draw({out.pixels.data(), out.w, out.w, out.h}, screen.pixels.data(), {0, 0, ScreenWidth, ScreenHeight});
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: scaling-compare SCREEN.png OUTDIR [WxH...]\n", stderr);
        return 2;
    }
    Picture screen;
    if (!readPng(argv[1], screen) || screen.w != ScreenWidth || screen.h != ScreenHeight) {
        std::fprintf(stderr, "scaling-compare: %s: not a 640x480 PNG\n", argv[1]);
        return 1;
    }
    const std::string outDir = argv[2];
    std::vector<std::pair<int, int>> sizes;
    for (int i = 3; i < argc; ++i) {
        int w = 0, h = 0;
        if (std::sscanf(argv[i], "%dx%d", &w, &h) == 2) sizes.emplace_back(w, h);
    }
    if (sizes.empty()) sizes = {{1300, 740}, {1366, 768}, {1920, 1080}, {2560, 1440}, {3840, 2160}};
    const std::unordered_set<uint32_t> colours(screen.pixels.begin(), screen.pixels.end());

    std::printf("%-10s %-9s %-26s %7s %12s\n", "window", "drawn", "method", "exact", "wide blends");
    for (auto [ww, wh] : sizes) {
        const WindowLayout l = windowLayout(ww, wh);
        const int k = l.upscale;
        Picture upscaled = sdlStretch(screen, k * ScreenWidth, k * ScreenHeight, false);  // whole factor: exact
        struct Method {
            const char* name;
            Picture picture;
        } methods[] = {
            {"bilinear", sdlStretch(screen, l.width, l.height, true)},
            {"nearest", sdlStretch(screen, l.width, l.height, false)},
            {"upscale-then-bilinear", sdlStretch(upscaled, l.width, l.height, true)},
            {"sharp", sharp(screen, l)},
        };
        const std::string size = std::to_string(ww) + "x" + std::to_string(wh);
        // The strip: the same two corners of each, the grid's first icons
        // above the menu bar's first buttons, one method beside the other.
        const int cropW = l.width / 6, cropH = l.height / 10, zoom = 4, gap = 8;
        Picture strip{4 * cropW * zoom + 3 * gap, 2 * cropH * zoom + gap, {}};
        strip.pixels.assign(static_cast<std::size_t>(strip.w) * strip.h, 0x808080u);
        int column = 0;
        for (Method& m : methods) {
            const Crispness c = measureCrispness(m.picture.pixels.data(), m.picture.w, m.picture.h, colours, 0);
            std::printf("%-10s %4dx%-4d %-26s %6.1f%% %11.1f%%\n", size.c_str(), l.width, l.height, m.name,
                        100 * c.exact, 100 * c.wideBlend);
            writePng(outDir + "/" + size + "-" + m.name + ".png", m.picture);
            for (int part = 0; part < 2; ++part) {
                const int fromY = part == 0 ? 0 : l.height * 421 / 480;
                for (int y = 0; y < cropH * zoom; ++y)
                    for (int x = 0; x < cropW * zoom; ++x)
                        strip.pixels[static_cast<std::size_t>(part * (cropH * zoom + gap) + y) * strip.w +
                                     column * (cropW * zoom + gap) + x] =
                            m.picture.pixels[static_cast<std::size_t>(fromY + y / zoom) * m.picture.w + x / zoom];
            }
            ++column;
        }
        writePng(outDir + "/" + size + "-side-by-side.png", strip);
    }
    return 0;
}
