/*
 * Checks PNG snapshots by writing a small hand-made frame to a temporary directory and looking at
 * what lands on disk. The first test reads the picture back through decode and compares single
 * pixels with palette entries scaled from 6 to 8 bits. The other two look at the errno value that
 * writePngSnapshot returns, 0 meaning success, and at the files left behind.
 */
#include "host/png_snapshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <fstream>
#include <vector>

#include "support/temp_dir.h"

namespace vexilo {
namespace {

using testing::TempDir;

// The decoded picture as 8-bit RGB rows, through libpng's simplified reader.
std::vector<uint8_t> decode(const std::string& path, png_uint_32& w, png_uint_32& h) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // Set between the two calls: the first fills in the file's own format, and both PNG_IMAGE_SIZE
    // and the final read go by this one.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // On failure w and h keep the caller's values, so a caller that starts them at 0 can tell from
    // the size before it indexes the empty result.
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    w = image.width;
    h = image.height;
    return rgb;
}

TEST(PngSnapshot, PaletteAppliedAtFullRangeAndCursorNeverDrawn) {
    EXPECT_EQ(expandComponent(0), 0);
    EXPECT_EQ(expandComponent(21), 85);
    EXPECT_EQ(expandComponent(42), 170);
    // Full range means 63 reaches 255; a plain shift left by two would stop at 252.
    EXPECT_EQ(expandComponent(63), 255);

    TempDir dir;
    std::vector<uint8_t> pixels(ScreenWidth * ScreenHeight, 0);
    Rgb6 palette[16] = {};
    palette[0] = {0, 0, 42};
    palette[5] = {63, 21, 1};
    palette[15] = {63, 63, 63};
    pixels[0] = 5;                              // top-left
    pixels[ScreenWidth * ScreenHeight - 1] = 15;  // bottom-right
    // Column 200 of row 100, an off-centre point that would show swapped axes or a wrong row
    // length.
    pixels[100 * ScreenWidth + 200] = 5;
    Frame frame{pixels.data(), palette, true, 7};
    ASSERT_EQ(writePngSnapshot(dir.file("a.png"), frame), 0);

    png_uint_32 w = 0, h = 0;
    std::vector<uint8_t> rgb = decode(dir.file("a.png"), w, h);
    ASSERT_EQ(w, 640u);
    ASSERT_EQ(h, 480u);
    auto at = [&](int x, int y) {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(at(0, 0), (std::vector<int>{255, 85, 4}));
    EXPECT_EQ(at(200, 100), (std::vector<int>{255, 85, 4}));
    EXPECT_EQ(at(639, 479), (std::vector<int>{255, 255, 255}));
    // The cursor is on in the frame, yet only the framebuffer shows.
    for (int y = 0; y < 20; ++y)
        for (int x = 1; x < 20; ++x) ASSERT_EQ(at(x, y), (std::vector<int>{0, 0, 170})) << x << "," << y;
}

TEST(PngSnapshot, FailuresAreReported) {
    TempDir dir;
    std::vector<uint8_t> pixels(ScreenWidth * ScreenHeight, 3);
    Rgb6 palette[16] = {};
    Frame frame{pixels.data(), palette, false, 1};
    std::ofstream(dir.file("file")) << "x";
    // A device is refused as a target with EINVAL, not with the ENOSPC that writing to it would
    // give.
    EXPECT_EQ(writePngSnapshot("/dev/full", frame), EINVAL);
    EXPECT_EQ(writePngSnapshot(dir.file("file/a.png"), frame), ENOTDIR);
    EXPECT_EQ(writePngSnapshot(dir.file("missing/a.png"), frame), ENOENT);
    std::filesystem::create_directory(dir.file("dir.png"));
    EXPECT_EQ(writePngSnapshot(dir.file("dir.png"), frame), EISDIR);
}

// A new-only snapshot takes a free name and leaves a taken one as it is.
TEST(PngSnapshot, NewOnlyNeverReplacesAFile) {
    TempDir dir;
    std::vector<uint8_t> pixels(ScreenWidth * ScreenHeight, 3);
    Rgb6 palette[16] = {};
    Frame frame{pixels.data(), palette, false, 1};
    dir.write("taken.png", "mine");
    EXPECT_EQ(writePngSnapshot(dir.file("taken.png"), frame, SnapshotWrite::NewOnly), EEXIST);
    EXPECT_EQ(dir.read("taken.png"), "mine");
    ASSERT_EQ(writePngSnapshot(dir.file("free.png"), frame, SnapshotWrite::NewOnly), 0);
    EXPECT_EQ(dir.read("free.png").substr(1, 3), "PNG");
    // The exact listing also shows that neither call left a temporary file behind.
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"free.png", "taken.png"}));
}

}  // namespace
}  // namespace vexilo
