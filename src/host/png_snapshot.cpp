#include "host/png_snapshot.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "dos/safe_file.h"
#include "png/png_encoder.h"

namespace vexilo {
namespace {

// The whole file is made in memory, then written in one safe write.
class MemorySink : public ByteSink {
public:
    bool write(const void* data, std::size_t size) override {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
        return true;
    }
    std::vector<uint8_t> bytes;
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

int writePngSnapshot(const std::string& path, const Frame& frame, SnapshotWrite how) {
    uint8_t lut[16][3];
    for (int i = 0; i < 16; ++i) {
        lut[i][0] = expandComponent(frame.palette[i].r);
        lut[i][1] = expandComponent(frame.palette[i].g);
        lut[i][2] = expandComponent(frame.palette[i].b);
    }
    MemorySink sink;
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
    if (!ok) return ENOMEM;
    // A device, a directory or a FIFO in the target's place stays: the safe
    // write would rename the file over it.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    SafeFile file;
    if (file.begin(path) && file.write(sink.bytes.data(), sink.bytes.size()) &&
        (how == SnapshotWrite::Replace ? file.commit() : file.commitNew()))
        return 0;
    return file.error() ? file.error() : EIO;
}

}  // namespace vexilo
