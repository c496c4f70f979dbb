// Writing a whole file safely: into a temporary file in the same directory,
// flushed, then renamed over the target and the directory flushed. The target
// is never opened for writing in place; on failure it is left untouched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexilo {

class SafeFile {
public:
    SafeFile() = default;
    ~SafeFile();  // abandons an uncommitted file
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    // Each returns false on failure and sets error(); after a failure the
    // temporary file is gone and later calls do nothing but return false.
    bool begin(const std::string& hostTarget);
    bool write(const void* data, std::size_t size);
    bool commit();
    void abandon();

    int error() const { return error_; }  // errno of the failure, 0 if none
    const std::string& target() const { return target_; }

private:
    int fd_ = -1;
    int error_ = 0;
    std::string target_, temp_;
};

}  // namespace vexilo
