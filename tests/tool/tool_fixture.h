// A fresh temporary directory per test, a way to run a program in it and
// capture its output, and PNG files written and read with libpng's own
// calls, so that the tool's reader is checked against an independent writer.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/icon_format.h"
#include "ico/commands.h"

namespace vexilo::test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Picture = std::array<uint8_t, IconBytes>;

// A slot as the program shows it, and the slot nearest a colour.
inline Rgb slotColour(uint8_t slot) { return shownSlotColours()[slot & 15]; }
inline uint8_t nearestSlot(Rgb colour) { return vexilo::nearestSlot(colour, shownSlotColours()); }

inline Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string readText(const fs::path& path) {
    Bytes b = readBytes(path);
    return std::string(b.begin(), b.end());
}

inline void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Picture blankPicture() {
    Picture p;
    p.fill(ClearPixel);
    return p;
}

// An icon file: the leading record, then the icons.
inline Bytes iconFile(const std::vector<Picture>& icons, const Picture& leading = blankPicture()) {
    Bytes out(leading.begin(), leading.end());
    for (const Picture& p : icons) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct RunResult {
    int code = -1;
    std::string out, err;
};

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vexilo-tool-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    fs::path path(const std::string& name) const { return dir / name; }

    // Runs a program in the temporary directory, stdin empty.
    RunResult run(const std::string& program, const std::vector<std::string>& args) const {
        fs::path outFile = dir / ".stdout", errFile = dir / ".stderr";
        pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            int in = ::open("/dev/null", O_RDONLY);
            int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0 || err < 0) ::_exit(127);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(err, 2);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(program.c_str()));
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        RunResult r;
        int status = 0;
        if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.code = WEXITSTATUS(status);
        r.out = readText(outFile);
        r.err = readText(errFile);
        fs::remove(outFile);
        fs::remove(errFile);
        return r;
    }

    RunResult ico(const std::vector<std::string>& args) const { return run(VEXILO_ICO_BIN, args); }

    // The names in the directory, the captured output files left out.
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(dir)) n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    }

    fs::path dir;
};

// A PNG in any of its forms. `pixels` holds the samples row by row as the
// format stores them (16-bit samples big-endian), or palette indices.
struct PngForm {
    uint32_t width = 30, height = 30;
    int colourType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    bool interlaced = false;
    Bytes pixels;
    std::vector<png_color> palette;
    Bytes paletteAlpha;  // tRNS of a palette image
    std::vector<std::pair<std::string, std::string>> texts;
};

inline int channelsOf(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY: return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGBA: return 4;
        default: return 1;
    }
}

inline Bytes encodePng(const PngForm& s) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr,
                                              [](png_structp, png_const_charp) {});
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "test PNG could not be written";
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
            o->insert(o->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colourType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty())
        png_set_PLTE(png, info, const_cast<png_colorp>(s.palette.data()), static_cast<int>(s.palette.size()));
    if (!s.paletteAlpha.empty())
        png_set_tRNS(png, info, const_cast<png_bytep>(s.paletteAlpha.data()), static_cast<int>(s.paletteAlpha.size()),
                     nullptr);
    std::vector<png_text> texts(s.texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i].compression = PNG_TEXT_COMPRESSION_NONE;
        texts[i].key = const_cast<char*>(s.texts[i].first.c_str());
        texts[i].text = const_cast<char*>(s.texts[i].second.c_str());
        texts[i].text_length = s.texts[i].second.size();
    }
    if (!texts.empty()) png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
    png_write_info(png, info);
    // Indices beyond the palette are what some tests are about.
    png_set_check_for_invalid_index(png, 1);
    png_set_benign_errors(png, 1);
    int passes = png_set_interlace_handling(png);
    std::size_t rowBytes = (std::size_t{s.width} * channelsOf(s.colourType) * s.bitDepth + 7) / 8;
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < s.height; ++y)
            png_write_row(png, const_cast<png_bytep>(s.pixels.data() + y * rowBytes));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An 8-bit RGBA image from a function of the pixel position.
template <typename F>
PngForm rgbaImage(uint32_t width, uint32_t height, F colourAt) {
    PngForm s;
    s.width = width;
    s.height = height;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            std::array<uint8_t, 4> c = colourAt(x, y);
            s.pixels.insert(s.pixels.end(), c.begin(), c.end());
        }
    return s;
}

struct DecodedPng {
    uint32_t width = 0, height = 0;
    Bytes rgba;
    std::array<uint8_t, 4> at(uint32_t x, uint32_t y) const {
        const uint8_t* p = &rgba[(std::size_t{y} * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

inline DecodedPng decodePng(const fs::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    DecodedPng d;
    if (!png_image_begin_read_from_file(&image, file.c_str())) {
        ADD_FAILURE() << file << ": " << image.message;
        return d;
    }
    image.format = PNG_FORMAT_RGBA;
    d.width = image.width;
    d.height = image.height;
    d.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, d.rgba.data(), 0, nullptr)) ADD_FAILURE() << image.message;
    png_image_free(&image);
    return d;
}

}  // namespace vexilo::test
