// An image input of the tool (icon files are read through the files layer):
// a regular file opened for reading only, read up to the size it had when
// opened. Anything else (a directory, a device, a FIFO) is refused at once
// and never read: /dev/zero has no end and a FIFO may never be written.
#pragma once

#include <cstdint>
#include <string>

#include "png/byte_stream.h"

namespace vexilo {

class InputFile : public ByteSource {
public:
    // Throws ToolFailure when the file cannot be opened or is not a regular file.
    explicit InputFile(std::string path);
    ~InputFile() override;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& path() const { return path_; }

    // Never throws (libpng calls it); -1 keeps the errno in error().
    std::ptrdiff_t read(void* out, std::size_t size) override;
    int error() const { return error_; }

private:
    std::string path_;
    int fd_ = -1;
    uint64_t size_ = 0, position_ = 0;
    int error_ = 0;
};

}  // namespace vexilo
