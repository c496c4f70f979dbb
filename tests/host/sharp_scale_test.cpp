#include "host/sharp_scale.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "host/window_layout.h"
#include "support/picture_measures.h"

namespace vexilo {
namespace {

// A screen of many small features: 1-pixel lines, single pixels, stripes.
std::vector<uint32_t> busyScreen() {
    std::vector<uint32_t> s(static_cast<std::size_t>(ScreenWidth) * ScreenHeight);
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            s[static_cast<std::size_t>(y) * ScreenWidth + x] =
                0x010101u * static_cast<uint32_t>((x * 7 + y * 13 + (x ^ y) % 5) % 16) * 16;
    return s;
}

std::vector<uint32_t> drawWhole(SharpScaler& scaler, const std::vector<uint32_t>& screen, int w, int h) {
    std::vector<uint32_t> out(static_cast<std::size_t>(w) * h, 0xDEADBEEF);
    scaler.draw({out.data(), w, w, h}, screen.data(), {0, 0, ScreenWidth, ScreenHeight});
    return out;
}

const int WindowSizes[][2] = {{640, 480},   {1300, 740},  {1366, 768}, {1920, 1080},
                              {2560, 1440}, {3840, 2160}, {384, 288},  {1000, 480}};

// The picture and the pointer agree: a window pixel that is one screen
// pixel's colour is the colour of the screen pixel a click there gives, and
// a blended one mixes that pixel with a neighbour. At a whole scale every
// pixel is exact: the plain integer blit.
TEST(SharpScaler, EachWindowPixelShowsTheScreenPixelUnderIt) {
    const std::vector<uint32_t> screen = busyScreen();
    for (auto [w, h] : WindowSizes) {
        const WindowLayout l = windowLayout(w, h);
        const bool whole = l.width == l.upscale * ScreenWidth;
        SharpScaler scaler;
        scaler.setLayout(l);
        const std::vector<uint32_t> out = drawWhole(scaler, screen, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint32_t got = out[static_cast<std::size_t>(y) * w + x];
                const ScreenPoint p = windowPixelToScreen(l, x, y);
                if (p.outside) {
                    ASSERT_EQ(got, 0xDEADBEEFu) << w << "x" << h << ": drawn outside the picture at " << x << "," << y;
                    continue;
                }
                const uint32_t under = screen[static_cast<std::size_t>(p.y) * ScreenWidth + p.x];
                if (got == under) continue;
                ASSERT_FALSE(whole) << w << "x" << h << ": " << x << "," << y << " is not its screen pixel";
                // A blend: its channels lie between the pixel under it and a neighbour's.
                bool between = false;
                for (int dy = -1; dy <= 1 && !between; ++dy)
                    for (int dx = -1; dx <= 1 && !between; ++dx) {
                        const int nx = p.x + dx, ny = p.y + dy;
                        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= ScreenWidth || ny >= ScreenHeight) continue;
                        const uint32_t other = screen[static_cast<std::size_t>(ny) * ScreenWidth + nx];
                        bool inside = true;
                        for (int shift : {0, 8, 16}) {
                            const int a = (under >> shift) & 0xFF, b = (other >> shift) & 0xFF, c = (got >> shift) & 0xFF;
                            inside = inside && c >= std::min(a, b) - 1 && c <= std::max(a, b) + 1;
                        }
                        between = inside;
                    }
                ASSERT_TRUE(between) << w << "x" << h << ": " << x << "," << y << " mixes pixels not beside "
                                     << p.x << "," << p.y;
            }
    }
}

// Drawing only what changed gives, to the pixel, what drawing it all gives,
// and changes nothing beyond the area the change reaches.
TEST(SharpScaler, DrawingAChangedAreaAgainLeavesNoSeam) {
    const std::vector<uint32_t> before = busyScreen();
    const ScreenRect changes[] = {{0, 0, 1, 1}, {100, 50, 30, 30}, {639, 479, 1, 1}, {300, 200, 1, 80}, {0, 420, 640, 60}};
    for (auto [w, h] : WindowSizes) {
        SharpScaler scaler;
        scaler.setLayout(windowLayout(w, h));
        for (const ScreenRect& r : changes) {
            std::vector<uint32_t> after = before;
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = r.x; x < r.x + r.w; ++x) after[static_cast<std::size_t>(y) * ScreenWidth + x] ^= 0x00FFFFFFu;
            std::vector<uint32_t> partial = drawWhole(scaler, before, w, h);
            const std::vector<uint32_t> old = partial;
            scaler.draw({partial.data(), w, w, h}, after.data(), r);
            const std::vector<uint32_t> whole = drawWhole(scaler, after, w, h);
            const WindowRect reach = scaler.affected(r);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * w + x;
                    ASSERT_EQ(partial[i], whole[i]) << w << "x" << h << ", change at " << r.x << "," << r.y << ": " << x << "," << y;
                    const bool inReach = x >= reach.x && x < reach.x + reach.w && y >= reach.y && y < reach.y + reach.h;
                    if (!inReach) {
                        ASSERT_EQ(old[i], whole[i]) << "a change beyond the reported area at " << x << "," << y;
                    }
                }
        }
    }
}

std::vector<uint32_t> readScreenshot(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint32_t> pixels;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
    image.format = PNG_FORMAT_BGRA;
    pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    if (image.width != ScreenWidth || image.height != ScreenHeight ||
        !png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        pixels.clear();
    for (uint32_t& v : pixels) v &= 0xFFFFFFu;
    return pixels;
}

// On the main screen with the demo icons, at every window size: at least
// 70 % of the drawn (not black) pixels are exact screen colours and at most
// 25 % are in blends two pixels wide. Plain bilinear scaling gives some 55 %
// and 44 % there.
TEST(SharpScaler, CrispOnTheDemoScreen) {
    const std::vector<uint32_t> screen = readScreenshot(VEXILO_SOURCE_DIR "/docs/screenshots/library.png");
    ASSERT_EQ(screen.size(), static_cast<std::size_t>(ScreenWidth) * ScreenHeight);
    const std::unordered_set<uint32_t> colours(screen.begin(), screen.end());
    // A window smaller than the screen (a page on a phone) cannot be crisp.
    const int sizes[][2] = {{640, 480}, {1300, 740}, {1366, 768}, {1920, 1080}, {2560, 1440}, {3840, 2160}, {1000, 480}};
    for (auto [w, h] : sizes) {
        const WindowLayout l = windowLayout(w, h);
        WindowLayout at = l;
        at.x = at.y = 0;
        SharpScaler scaler;
        scaler.setLayout(at);
        const std::vector<uint32_t> out = drawWhole(scaler, screen, l.width, l.height);
        const Crispness c = measureCrispness(out.data(), l.width, l.height, colours, 0);
        EXPECT_GE(c.exact, 0.70) << w << "x" << h;
        EXPECT_LE(c.wideBlend, 0.25) << w << "x" << h;
    }
}

TEST(SharpScaler, FillsOnlyOutsideThePicture) {
    const int w = 1300, h = 740;
    const WindowLayout l = windowLayout(w, h);
    std::vector<uint32_t> out(static_cast<std::size_t>(w) * h, 7);
    fillOutsidePicture({out.data(), w, w, h}, l, 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= l.x && x < l.x + l.width && y >= l.y && y < l.y + l.height;
            ASSERT_EQ(out[static_cast<std::size_t>(y) * w + x], inside ? 7u : 1u) << x << "," << y;
        }
}

}  // namespace
}  // namespace vexilo
