#include "host/png_snapshot.h"

#include <cstdio>
#include <vector>

#include "png/png_encoder.h"

namespace vexilo {
namespace {

class FileSink : public ByteSink {
public:
    explicit FileSink(std::FILE* file) : file_(file) {}
    bool write(const void* data, std::size_t size) override { return std::fwrite(data, 1, size, file_) == size; }

private:
    std::FILE* file_;
};

// Fixed settings, so that one frame always gives the same bytes.
PngLayout snapshotLayout() {
    PngLayout layout;
    layout.width = ScreenWidth;
    layout.height = ScreenHeight;
    layout.colours = PngColours::Rgb;
    layout.compression.level = 9;
    layout.compression.strategy = 0;
    layout.compression.memLevel = 8;
    layout.compression.windowBits = 15;
    layout.compression.filters = PNG_FILTER_SUB;
    return layout;
}

}  // namespace

bool writePngSnapshot(const std::string& path, const Frame& frame) {
    uint8_t lut[16][3];
    for (int i = 0; i < 16; ++i) {
        lut[i][0] = expandComponent(frame.palette[i].r);
        lut[i][1] = expandComponent(frame.palette[i].g);
        lut[i][2] = expandComponent(frame.palette[i].b);
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    FileSink sink(file);
    bool ok = true;
    {
        PngEncoder encoder(sink);
        ok = encoder.begin(snapshotLayout());
        std::vector<uint8_t> row(std::size_t{ScreenWidth} * 3);
        for (int y = 0; ok && y < ScreenHeight; ++y) {
            const uint8_t* pixels = frame.pixels + std::size_t(y) * ScreenWidth;
            for (int x = 0; x < ScreenWidth; ++x) {
                const uint8_t* c = lut[pixels[x] & 15];
                row[x * 3] = c[0];
                row[x * 3 + 1] = c[1];
                row[x * 3 + 2] = c[2];
            }
            ok = encoder.writeRow(row.data());
        }
        ok = ok && encoder.finish();
    }
    if (std::fflush(file) != 0 || std::ferror(file)) ok = false;
    if (std::fclose(file) != 0) ok = false;
    return ok;
}

}  // namespace vexilo
