// Temporary directories for tests, benchmarks and fuzz targets: each made
// fresh with mkdtemp and removed with everything in it when it goes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vexilo::testing {

std::string readFileBytes(const std::filesystem::path& path);
// Throws std::runtime_error when the bytes cannot be written.
void writeFileBytes(const std::filesystem::path& path, const std::string& bytes);

class TempDir {
public:
    // tag names the directory (vexilo-TAG-XXXXXX); parent is where it is
    // made. Throws std::runtime_error when it cannot be made.
    explicit TempDir(std::string_view tag = "test",
                     const std::filesystem::path& parent = std::filesystem::temp_directory_path());
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }
    std::string file(std::string_view name) const { return (path_ / name).string(); }

    void write(std::string_view name, const std::string& bytes) const { writeFileBytes(path_ / name, bytes); }
    std::string read(std::string_view name) const { return readFileBytes(path_ / name); }
    // Whether the name exists, a dangling link included.
    bool exists(std::string_view name) const;
    void mkdir(std::string_view name) const { std::filesystem::create_directories(path_ / name); }
    // Names directly in the directory (or a subdirectory), sorted.
    std::vector<std::string> list(std::string_view sub = {}) const;

private:
    std::filesystem::path path_;
};

// The current directory while it lives; the one before afterwards.
class ScopedChdir {
public:
    explicit ScopedChdir(const std::filesystem::path& dir);
    ~ScopedChdir();
    ScopedChdir(const ScopedChdir&) = delete;
    ScopedChdir& operator=(const ScopedChdir&) = delete;

private:
    std::filesystem::path before_;
};

}  // namespace vexilo::testing
