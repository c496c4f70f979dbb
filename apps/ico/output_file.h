// The tool's outputs: written through the program's safe write, so a failure
// never leaves a partial output nor damages an existing file, and an output
// may name one of the inputs.
#pragma once

#include <string>
#include <vector>

#include "dos/safe_file.h"
#include "files/icon_format.h"
#include "png/byte_stream.h"

namespace vexilo {

class OutputFile : public ByteSink {
public:
    // Throws ToolFailure when the output cannot be begun.
    explicit OutputFile(std::string path);
    // Never throws (libpng calls it); false keeps the errno for fail().
    bool write(const void* data, std::size_t size) override;
    void writeOrFail(const void* data, std::size_t size);
    void commit();
    [[noreturn]] void fail();
    const std::string& path() const { return path_; }

private:
    std::string path_;
    SafeFile file_;
};

// An icon file from pictures: a blank leading record, then the icons,
// gathered into large writes.
class IconOutput {
public:
    explicit IconOutput(const std::string& path);
    void add(std::span<const uint8_t> icons);  // whole records
    void commit();

private:
    void flush();
    OutputFile out_;
    std::vector<uint8_t> buffer_;
};

}  // namespace vexilo
