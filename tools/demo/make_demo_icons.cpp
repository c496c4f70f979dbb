// make-demo-icons SOURCE_DIR OUTPUT_DIR: turns the text art of SOURCE_DIR
// (NAME.txt) into icon files OUTPUT_DIR/NAME.ico. Each picture is 30 lines
// of 30 characters, one per pixel: 0-9 and a-f for the slots 0..15, '.' for
// a clear pixel; lines starting with '#' name the next picture, blank lines
// are skipped. The same sources always give the same bytes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/icon_file_io.h"

namespace {

namespace fs = std::filesystem;
using Pictures = std::vector<vexilo::IconImage>;

int slotOfChar(char c) {
    if (c == '.') return vexilo::ClearPixel;
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The pictures of one source, in order.
bool convert(const fs::path& source, Pictures& pictures) {
    std::ifstream in(source);
    if (!in) {
        std::fprintf(stderr, "make-demo-icons: %s: cannot open\n", source.c_str());
        return false;
    }
    vexilo::IconImage icon{};
    int row = 0, lineNumber = 0;
    std::string line;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') {
            if (row != 0) {
                std::fprintf(stderr, "make-demo-icons: %s:%d: picture cut short after %d lines\n", source.c_str(),
                             lineNumber, row);
                return false;
            }
            continue;
        }
        if (line.size() != vexilo::IconSize) {
            std::fprintf(stderr, "make-demo-icons: %s:%d: %zu characters, not 30\n", source.c_str(), lineNumber,
                         line.size());
            return false;
        }
        for (int x = 0; x < vexilo::IconSize; ++x) {
            int slot = slotOfChar(line[x]);
            if (slot < 0) {
                std::fprintf(stderr, "make-demo-icons: %s:%d: '%c' is not a slot\n", source.c_str(), lineNumber,
                             line[x]);
                return false;
            }
            icon.at(x + 1, row + 1) = static_cast<uint8_t>(slot);
        }
        if (++row == vexilo::IconSize) {
            pictures.push_back(icon);
            row = 0;
        }
    }
    if (row != 0) {
        std::fprintf(stderr, "make-demo-icons: %s: last picture has %d lines, not 30\n", source.c_str(), row);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-demo-icons SOURCE_DIR OUTPUT_DIR\n");
        return 2;
    }
    std::vector<fs::path> sources;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(argv[1], ec))
        if (entry.path().extension() == ".txt") sources.push_back(entry.path());
    if (ec) {
        std::fprintf(stderr, "make-demo-icons: %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    std::sort(sources.begin(), sources.end());
    for (const fs::path& source : sources) {
        Pictures pictures;
        if (!convert(source, pictures)) return 1;
        fs::path target = fs::path(argv[2]) / (source.stem().string() + ".ico");
        // A blank leading record, then the pictures.
        vexilo::IconFileWriter out;
        bool ok = out.plan(target.string()) && out.start();
        for (const vexilo::IconImage& icon : pictures) ok = ok && out.add(icon.bytes);
        if (!ok || !out.commit()) {
            std::fprintf(stderr, "make-demo-icons: %s: %s\n", target.c_str(), std::strerror(out.error()));
            return 1;
        }
    }
    return 0;
}
