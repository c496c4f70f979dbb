// Runs the whole program in-process over a scripted host, in a fresh
// workspace (VEXILO.CFG naming an empty ICONS), its console swallowed; and
// reads the snapshots it wrote back as pixels.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/script_host.h"
#include "shell/program.h"
#include "shell/run_program.h"

namespace vexilo::testing {

// A snapshot as RGB rows; empty when the file cannot be read.
struct Picture {
    std::vector<uint8_t> rgb;
    bool operator==(const Picture&) const = default;
    uint32_t at(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * ScreenWidth + x) * 3];
        return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
};

inline Picture readPicture(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture out;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (image.width != ScreenWidth || image.height != ScreenHeight ||
        !png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return out;
    }
    out.rgb = std::move(rgb);
    return out;
}

class ReplayWorkspace {
public:
    ReplayWorkspace() {
        dir.write("VEXILO.CFG", "PATH=ICONS\r\n");
        dir.mkdir("ICONS");
    }
    // The program's exit code.
    int run(std::string_view script) {
        ScopedChdir here(dir.path());
        CaptureStdout console;
        resetProgramState();  // as a new process starts
        ScriptHost host(ScriptHost::Text{script});
        return runProgram(host);
    }
    Picture picture(const std::string& name) const { return readPicture(dir / name); }

    TempDir dir;
};

}  // namespace vexilo::testing
