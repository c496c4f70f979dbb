// e2e_png_compare SHOT.png REFERENCE.png [TOLERANCE]
// Compares a screenshot of the window with a 640x480 replay snapshot: the
// window picture is the screen scaled by an integer factor and centred, as
// the host lays it out, so every window pixel of a screen pixel's square
// must have that pixel's colour. Exits 0 when at most TOLERANCE screen
// pixels differ (default 0), 1 when more do, 2 when a file cannot be read.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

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
    const int scale = std::max(1, std::min(shot.width / 640, shot.height / 480));
    const int offsetX = (shot.width - 640 * scale) / 2, offsetY = (shot.height - 480 * scale) / 2;
    if (offsetX < 0 || offsetY < 0) {
        std::fprintf(stderr, "%s: %dx%d is smaller than the screen\n", argv[1], shot.width, shot.height);
        return 2;
    }

    long differing = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const unsigned char* want = ref.at(x, y);
            bool same = true;
            for (int dy = 0; dy < scale && same; ++dy)
                for (int dx = 0; dx < scale && same; ++dx) {
                    const unsigned char* got = shot.at(offsetX + x * scale + dx, offsetY + y * scale + dy);
                    same = got[0] == want[0] && got[1] == want[1] && got[2] == want[2];
                }
            if (same) continue;
            if (differing < 10) {
                const unsigned char* got = shot.at(offsetX + x * scale, offsetY + y * scale);
                std::fprintf(stderr, "pixel (%d, %d): window %02x%02x%02x, replay %02x%02x%02x\n", x, y, got[0],
                             got[1], got[2], want[0], want[1], want[2]);
            }
            ++differing;
        }
    std::printf("%ld of 307200 pixels differ (scale %d, tolerance %ld)\n", differing, scale, tolerance);
    return differing <= tolerance ? 0 : 1;
}
