// e2e_png_compare SHOT.png REFERENCE.png [TOLERANCE]
// Compares a screenshot of the window with a 640x480 replay snapshot: the
// window must show exactly what the host's layout and sharp scaling make of
// the snapshot at the window's size (at a whole scale, every window pixel of
// a screen pixel's square has that pixel's colour), with black around it.
// Exits 0 when at most TOLERANCE screen pixels differ (default 0; a screen
// pixel differs when any window pixel that shows it does), 1 when more do,
// 2 when a file cannot be read.
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "host/sharp_scale.h"
#include "host/window_layout.h"

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

bool readPng(const char* path, Picture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "%s: %s\n", path, image.message);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        std::fprintf(stderr, "%s: %s\n", path, image.message);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fputs("usage: e2e_png_compare SHOT.png REFERENCE.png [TOLERANCE]\n", stderr);
        return 2;
    }
    long tolerance = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 0;
    Picture shot, ref;
    if (!readPng(argv[1], shot) || !readPng(argv[2], ref)) return 2;
    if (ref.width != 640 || ref.height != 480) {
        std::fprintf(stderr, "%s: %dx%d, not 640x480\n", argv[2], ref.width, ref.height);
        return 2;
    }
    using namespace vexilo;
    const WindowLayout layout = windowLayout(shot.width, shot.height);
    std::vector<uint32_t> colours(640 * 480), expected(static_cast<size_t>(shot.width) * shot.height, 0);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const unsigned char* c = ref.at(x, y);
            colours[static_cast<size_t>(y) * 640 + x] = uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
        }
    SharpScaler scaler;
    scaler.setLayout(layout);
    scaler.draw({expected.data(), shot.width, shot.width, shot.height}, colours.data(), {0, 0, 640, 480});

    std::set<std::pair<int, int>> differing;
    long bars = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const unsigned char* got = shot.at(x, y);
            const uint32_t want = expected[static_cast<size_t>(y) * shot.width + x];
            if (got[0] == (want >> 16 & 0xFF) && got[1] == (want >> 8 & 0xFF) && got[2] == (want & 0xFF)) continue;
            const ScreenPoint p = windowPixelToScreen(layout, x, y);
            if (p.outside) {
                if (bars++ < 10) std::fprintf(stderr, "window pixel (%d, %d) beside the picture is not black\n", x, y);
                continue;
            }
            if (differing.size() < 10 && !differing.count({p.x, p.y}))
                std::fprintf(stderr, "pixel (%d, %d) at window (%d, %d): window %02x%02x%02x, expected %06x\n", p.x,
                             p.y, x, y, got[0], got[1], got[2], want);
            differing.insert({p.x, p.y});
        }
    std::printf("%zu of 307200 pixels differ (window %dx%d, picture %dx%d at %d,%d, tolerance %ld)%s\n",
                differing.size(), shot.width, shot.height, layout.width, layout.height, layout.x, layout.y, tolerance,
                bars ? ", and the bars are not black" : "");
    return bars == 0 && static_cast<long>(differing.size()) <= tolerance ? 0 : 1;
}
