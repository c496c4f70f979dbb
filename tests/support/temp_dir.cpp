/*
 * Reads and writes whole files as bytes and ties two pieces of process state to object lifetimes:
 * a directory on disk and the current directory. A TempDir makes its directory on construction and
 * deletes the tree on destruction, while a ScopedChdir remembers the current directory before it
 * switches. When both are used, the ScopedChdir should go first, so that the process has left the
 * directory before it is removed.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace vexilo::testing {

namespace fs = std::filesystem;

std::string readFileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFileBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

TempDir::TempDir(std::string_view tag, const fs::path& parent) {
    std::string pattern = (parent / ("vexilo-" + std::string(tag) + "-XXXXXX")).string();
    // mkdtemp replaces the six X characters in place, so `pattern` holds the real name afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary directory like " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

bool TempDir::exists(std::string_view name) const {
    std::error_code ec;
    // symlink_status looks at the link itself, and an error counts as absent.
    return fs::exists(fs::symlink_status(path_ / name, ec));
}

std::vector<std::string> TempDir::list(std::string_view sub) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(sub.empty() ? path_ : path_ / sub))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

ScopedChdir::ScopedChdir(const fs::path& dir) : before_(fs::current_path()) { fs::current_path(dir); }

ScopedChdir::~ScopedChdir() {
    std::error_code ignored;
    fs::current_path(before_, ignored);
}

}  // namespace vexilo::testing
